#pragma once

// The "Reverse" mode: the input is recorded into its own buffer, and two
// grains half a cycle apart each sweep their read point from just behind the
// writer to twice the delay back, so the recording plays backwards at normal
// speed. Their sin² windows always sum to one.

#include <array>
#include <vector>

namespace larchmere
{
class ReverseGrains
{
public:
    // Sizes both channels' recordings; the only call that allocates.
    void prepare (int length);

    // Silences the recordings and restarts the grain cycle; the writer
    // stays where it is.
    void clear() noexcept;

    // Back to the start of the buffer as well.
    void reset() noexcept;

    // Records sample j of the current sub-block for one channel.
    void record (int channel, int j, float x) noexcept;

    // Adds the two grains of one channel at sample j of the current
    // sub-block to sum.
    float addGrains (int channel, int j, double delay, float sum) const noexcept;

    // Moves the grain cycle on by one sample at the given delay.
    void advancePhase (double delay) noexcept;

    // Moves the writer on by one sample.
    void advanceWriter() noexcept;

private:
    std::array<std::vector<float>, 2> recordings;
    int length = 1;
    int writePosition = 0;
    double phase = 0.0;
};
} // namespace larchmere

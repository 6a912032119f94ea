/*
 * Derives tempo, time and bar position from a single running sample count.
 */
#include "OfflinePlayHead.h"

namespace
{
constexpr int kBeatsPerBar = 4;
constexpr double kSecondsPerMinute = 60.0;
} // namespace

void OfflinePlayHead::prepare (double newSampleRate, double newBpm)
{
    sampleRate = newSampleRate;
    bpm = newBpm;
    samplePosition = 0;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    const auto seconds = double (samplePosition) / sampleRate;
    const auto ppq = seconds * bpm / kSecondsPerMinute;

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { kBeatsPerBar, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (ppq);
    // At 120 bpm, 3 s is 6 quarter notes, so the last bar started at 4. Counting from 0, bars
    // start at multiples of four.
    info.setPpqPositionOfLastBarStart (std::floor (ppq / kBeatsPerBar) * kBeatsPerBar);
    info.setIsPlaying (true);
    return info;
}

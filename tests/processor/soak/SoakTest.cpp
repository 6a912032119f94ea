// The short form of the soak: two minutes of audio under full feedback,
// random automation every block and program changes must come out finite
// and bounded. The hour-long form, which also reports the cost per block and
// the memory minute by minute, is the benchmark bench_Soak.

#include "helpers/Emulator.h"
#include "helpers/SoakSession.h"

#include <gtest/gtest.h>

namespace
{
using larchmere::test::SoakSession;

constexpr double kShortSoakSeconds = 120.0;
// The output level's top (+12 dB, four times) over the soft-clipped loop and
// the mixed input: any runaway in the loop would pass this at once.
constexpr float kOutputBound = 16.0f;

TEST (SoakTest, ShortSoakStaysFiniteAndBounded)
{
    if (larchmere::test::kUnderEmulation)
        GTEST_SKIP() << "under the emulator two minutes of audio take more than three, a fifth of the ARM job's "
                        "time; what the soak holds over time runs on x86-64, and the ARM arithmetic's loop "
                        "stays bounded in NonFinite.FullFeedbackWithALoudInputStaysBoundedForAMinute";
    SoakSession session (2026);
    const auto result = session.run (kShortSoakSeconds);

    std::cout << "[ figures  ] " << result.audioSeconds << " s of audio, peak " << result.peak << "\n";
    EXPECT_EQ (result.nonFiniteSamples, 0);
    EXPECT_LT (result.peak, kOutputBound);
    EXPECT_GT (result.peak, 0.0f);
}
} // namespace

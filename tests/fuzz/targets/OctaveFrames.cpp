// What the octave shifter may be fed from the tape: any samples at all,
// played once into silence or over and over, on either frame grid, with
// denormals flushed as on the audio thread. Whatever frames they make, every
// output is a finite number, and a tone played after them comes out at its
// own level: the shifter never falls silent or runs away for good.

#include "fuzz/targets/FuzzSupport.h"

#include "engine/echo/OctaveShifter.h"
#include "helpers/SignalAnalysis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using larchmere::OctaveShifter;
using larchmere::fuzz::require;

constexpr double kSampleRate = 48000.0;
constexpr size_t kMaxMaterial = 2048;                           // samples taken from the input
constexpr int kMaterialSpan = 10 * OctaveShifter::kAnalysisHop; // a frame and a hop, then the probe
constexpr int kProbeLength = 24 * OctaveShifter::kAnalysisHop;
// The probe's end: the material left the frames and the output after 10 hops.
constexpr int kProbeMeasured = 8 * OctaveShifter::kAnalysisHop;
constexpr double kProbeAmplitude = 0.5;
constexpr double kProbeToleranceDb = 1.0;

// The first byte says how the material is played; the rest are its samples,
// four bytes each as the machine stores a float.
enum Flags : uint8_t
{
    loopMaterial = 1,
    staggeredGrid = 2,
};

OctaveShifter& shifterFor (bool staggered)
{
    static auto* shifters = []
    {
        auto* pair = new OctaveShifter[2];
        pair[0].prepare (larchmere::EngineSpec {}, 0);
        pair[1].prepare (larchmere::EngineSpec {}, OctaveShifter::kStaggeredStart);
        return pair;
    }();
    return shifters[staggered ? 1 : 0];
}

std::vector<float> materialOf (const uint8_t* data, size_t size)
{
    std::vector<float> material (std::min (size / sizeof (float), kMaxMaterial));
    if (! material.empty())
        std::memcpy (material.data(), data, material.size() * sizeof (float));
    return material;
}

void playAndRequireFinite (OctaveShifter& shifter, float x)
{
    require (std::isfinite (shifter.processSample (x)), "every output is a finite number");
}

std::string seedOf (uint8_t flags, const std::vector<float>& samples)
{
    std::string bytes (1, char (flags));
    bytes.append (reinterpret_cast<const char*> (samples.data()), samples.size() * sizeof (float));
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const juce::ScopedNoDenormals asOnTheAudioThread;
    const auto flags = data[0];
    const auto material = materialOf (data + 1, size - 1);

    auto& shifter = shifterFor ((flags & staggeredGrid) != 0);
    shifter.reset();
    for (int i = 0; i < kMaterialSpan; ++i)
    {
        const auto n = size_t (i);
        const bool playing = ! material.empty() && ((flags & loopMaterial) != 0 || n < material.size());
        playAndRequireFinite (shifter, playing ? material[n % material.size()] : 0.0f);
    }

    const auto probe = larchmere::test::sine (220.0, kSampleRate, kProbeLength, kProbeAmplitude);
    std::vector<float> output (probe.size());
    for (size_t i = 0; i < probe.size(); ++i)
    {
        output[i] = shifter.processSample (probe[i]);
        require (std::isfinite (output[i]), "every output is a finite number");
    }
    const auto* end = output.data() + output.size() - kProbeMeasured;
    const auto levelDb =
        larchmere::test::toDb (larchmere::test::rms (end, kProbeMeasured) * std::sqrt (2.0) / kProbeAmplitude);
    require (std::abs (levelDb) < kProbeToleranceDb, "a tone after the material comes out at its level");
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    std::vector<std::string> seeds;

    // A click in silence, at a few places in the hop, on both grids.
    for (const int offset : { 0, 1, 255, 511 })
        for (const uint8_t grid : { uint8_t (0), uint8_t (staggeredGrid) })
        {
            std::vector<float> click (size_t (offset) + 1, 0.0f);
            click.back() = 1.0f;
            seeds.push_back (seedOf (grid, click));
        }
    // A click train, DC, and a full-scale burst, looped.
    std::vector<float> train (997, 0.0f);
    train[0] = 1.0f;
    seeds.push_back (seedOf (loopMaterial, train));
    seeds.push_back (seedOf (loopMaterial, std::vector<float> (64, 0.5f)));
    std::vector<float> burst (1500, 0.0f);
    juce::Random random (17);
    for (size_t i = 0; i < 700; ++i)
        burst[i] = random.nextBool() ? 1.0f : -1.0f;
    seeds.push_back (seedOf (loopMaterial | staggeredGrid, burst));
    // Noise whose bins sit where their squares fall below the smallest
    // normal float, and values that are no numbers.
    std::vector<float> quiet (2048);
    for (auto& x : quiet)
        x = (random.nextFloat() * 2.0f - 1.0f) * 3.0e-21f;
    seeds.push_back (seedOf (loopMaterial, quiet));
    seeds.push_back (seedOf (0, { 0.25f, nan, -0.25f, infinity, -infinity, 1.0e38f, -1.0e38f }));
    return seeds;
}

#pragma once

// The facts the engine's units share, each defined once: the circle
// constant, the filter shapes used in more than one place, and the scales the
// published parameters and the engine must agree on (the delay times, the note
// lengths, the cut ranges with the settings that mean "off", the duck range).
// The parameter layout reads these from here, so the host, the faceplate and
// the audio can never disagree about what a knob position means.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace larchmere
{
inline constexpr double kPi = 3.141592653589793238462643383279502884;
inline constexpr double kTwoPi = 2.0 * kPi;

// The Q of a second-order Butterworth section: maximally flat, no peak.
inline constexpr double kButterworthQ = 0.7071068;
// The playback head's high-pass is a little softer than Butterworth: 0.707 is
// the value the tape model was voiced with, and its response is part of each
// tape type's sound, so it is kept as it is rather than rounded up.
inline constexpr double kHeadHighPassQ = 0.707;
// No corner is designed above this fraction of the sample rate, where the
// bilinear transform has squeezed the response too far from its analogue
// shape.
inline constexpr double kMaxCornerRatio = 0.45;

// The most samples the engine takes in one call; the processor hands it a
// host block in sub-blocks of this size.
inline constexpr int kEngineMaxBlock = 32;

// The echo's tape loop: room for the longest head read (2 s x 3 heads,
// limited to the loop) plus a sub-block and the interpolator's reach. The
// reverse recordings are as long, so their grains can reach as far back.
inline constexpr double kEchoLoopSeconds = 4.0;
inline constexpr int kEchoLoopGuardSamples = kEngineMaxBlock + 16;

inline int echoLoopLength (double sampleRate) noexcept
{
    return int (std::ceil (kEchoLoopSeconds * sampleRate)) + kEchoLoopGuardSamples;
}

// Knob positions 0..9 of the delay time land on these times; between two
// neighbours the time grows exponentially.
inline constexpr std::array<double, 10> kDelayTimeScaleMs { 20.0,  50.0,  100.0, 125.0,  200.0,
                                                            300.0, 500.0, 750.0, 1000.0, 2000.0 };

// Musical lengths of the note choices for a synced delay, in quarter notes.
inline constexpr std::array<double, 9> kDelayNoteQuarters { 0.25, 1.0 / 3.0, 0.5, 2.0 / 3.0, 0.75, 1.0, 1.5, 2.0, 4.0 };

// The cuts' ranges, as scale points of their knobs; the ends are the limits.
inline constexpr std::array<double, 6> kLowCutScaleHz { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0 };
inline constexpr std::array<double, 6> kHighCutScaleHz { 1500.0, 3000.0, 5000.0, 8000.0, 12000.0, 20000.0 };

// A cut set at its end of the range is off: the low cut at or below 20.2 Hz,
// the high cut at or above 19.8 kHz. The margin lets a knob turned all the
// way down or up by a host's rounding still read as off. Held as float, the
// type the settings arrive in.
inline constexpr float kLowCutOffAtOrBelowHz = 20.2f;
inline constexpr float kHighCutOffAtOrAboveHz = 19800.0f;

// The duck threshold's range in dB; at 0 dB (within rounding) it is off.
inline constexpr float kDuckMinDb = -40.0f;
inline constexpr float kDuckMaxDb = 0.0f;
inline constexpr float kDuckOffAboveDb = -0.01f;

// Exponential interpolation between neighbouring scale points; `segment`
// runs over the scale's index range. A value that is not a number (from a
// faulty host) stays one: it must not reach the conversion to an index.
template <size_t N>
double scaleValueAt (const std::array<double, N>& scale, double segment)
{
    if (std::isnan (segment))
        return segment;
    const auto s = std::clamp (segment, 0.0, double (N - 1));
    const auto i = std::min (size_t (std::floor (s)), N - 2);
    return scale[i] * std::pow (scale[i + 1] / scale[i], s - double (i));
}
} // namespace larchmere

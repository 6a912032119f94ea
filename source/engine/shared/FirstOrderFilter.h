#pragma once

// A first-order IIR section, y = b0 x + b1 x[n-1] - a1 y[n-1], in double
// precision, with the designs the tape machine needs. As with the biquad, the
// coefficient set is kept apart from the state; the state is a template over
// the sample type, so one design drives a single channel (double) or both
// channels at once in the lanes of a SIMD register.

namespace larchmere
{
struct FirstOrderCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;

    // Bilinear one-pole low-pass with time constant tau (seconds).
    static FirstOrderCoefficients makeLowPass (double tau, double sampleRate) noexcept;
    // Bilinear one-pole high-pass at frequency (Hz): a DC blocker.
    static FirstOrderCoefficients makeHighPass (double frequency, double sampleRate) noexcept;
    // Unity at DC, gainDb at Nyquist, the corner limited to 0.49 x fs.
    static FirstOrderCoefficients makeHighShelf (double frequency, double gainDb, double sampleRate) noexcept;
    // (1 + s tau) / (1 + s tau / ratio): lifts the highs by up to ratio.
    static FirstOrderCoefficients makeEmphasis (double tau, double ratio, double sampleRate) noexcept;
    // The exact inverse of makeEmphasis.
    static FirstOrderCoefficients makeDeEmphasis (double tau, double ratio, double sampleRate) noexcept;
};

template <typename Sample>
struct FirstOrderState
{
    Sample x1 = Sample (0.0);
    Sample y1 = Sample (0.0);
};

template <typename Sample>
inline Sample processFirstOrder (const FirstOrderCoefficients& c, FirstOrderState<Sample>& s, Sample x) noexcept
{
    const Sample y = c.b0 * x + c.b1 * s.x1 - c.a1 * s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}
} // namespace larchmere

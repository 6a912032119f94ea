/*
 * Turns a frequency, a Q and a sample rate into second-order filter coefficients. The designs
 * share one helper for their trigonometric terms and another that divides out a0. Setting a filter
 * replaces only its coefficients; its state carries over until reset().
 */
#include "engine/shared/Biquad.h"

#include <cmath>

namespace larchmere
{
namespace
{

struct CookbookTerms
{
    double cosine;
    double alpha;
};

CookbookTerms cookbookTerms (double frequency, double q, double sampleRate) noexcept
{
    // The frequency belongs strictly between 0 and half the sample rate: at either end the sine,
    // and so alpha, is zero.
    const double w = kTwoPi * frequency / sampleRate;
    return { std::cos (w), std::sin (w) / (2.0 * q) };
}

BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    const double scale = 1.0 / a0;
    return { b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale };
}
} // namespace

BiquadCoefficients BiquadCoefficients::makeLowPass (double frequency, double q, double sampleRate) noexcept
{
    const auto [c, alpha] = cookbookTerms (frequency, q, sampleRate);
    // The b terms and the a terms both sum to 2 - 2c, so DC passes at gain 1.
    const double b0 = (1.0 - c) / 2.0;
    return normalised (b0, 1.0 - c, b0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

BiquadCoefficients BiquadCoefficients::makeHighPass (double frequency, double q, double sampleRate) noexcept
{
    const auto [c, alpha] = cookbookTerms (frequency, q, sampleRate);
    const double b0 = (1.0 + c) / 2.0;
    return normalised (b0, -(1.0 + c), b0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

BiquadCoefficients
BiquadCoefficients::makePeaking (double frequency, double q, double gainDb, double sampleRate) noexcept
{
    const auto [c, alpha] = cookbookTerms (frequency, q, sampleRate);
    // Divided by 40, not 20, because the gain at the centre is a squared: 12 dB gives a of about 2
    // and a gain of about 4.
    const double a = std::pow (10.0, gainDb / 40.0);
    return normalised (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

void Biquad::setLowPass (double frequency, double q, double sampleRate) noexcept
{
    coefficients = BiquadCoefficients::makeLowPass (frequency, q, sampleRate);
}

void Biquad::setHighPass (double frequency, double q, double sampleRate) noexcept
{
    coefficients = BiquadCoefficients::makeHighPass (frequency, q, sampleRate);
}

void Biquad::reset() noexcept
{
    for (int channel = 0; channel < kMaxChannels; ++channel)
        s1[channel] = s2[channel] = 0.0;
}
} // namespace larchmere

/*
 * Turns each input sample into a magnetic field and integrates how the magnetisation follows it,
 * several lanes at once, so the output depends on the signal's history. process limits the field,
 * picks a substep count from how far it moved, and steps the magnetisation by the midpoint method
 * through magnetisationSlope. The field and magnetisation reached are kept per lane as the start
 * of the next call. prepare must come first, since it fills the substep durations from the step
 * rate.
 */
#include "engine/Hysteresis.h"

#include <algorithm>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kFieldPerSubstep = 0.6;
constexpr int kMaxSubsteps = 4;
constexpr double kMinDenominator = 0.000001;
// Reciprocals indexed by substep count; entry 0 is padding, as substepsFor returns at least 1.
constexpr double kSubstepFraction[kMaxSubsteps + 1] = { 0.0, 1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0 };

// ceil(|step| / 0.6) limited to 1 .. 4, without the library call.
int substepsFor (double fieldStep) noexcept
{
    const double steps = std::abs (fieldStep) * (1.0 / kFieldPerSubstep);
    // Written as a negated comparison so that NaN also takes this exit and never reaches the
    // integer cast.
    if (! (steps < kMaxSubsteps))
        return kMaxSubsteps;
    const int whole = static_cast<int> (steps);
    // A step of 1.5 gives 2.5, truncated to 2 and raised to 3; a zero step still gets one substep.
    return std::max (1, static_cast<double> (whole) < steps ? whole + 1 : whole);
}
} // namespace

void Hysteresis::prepare (double newStepRate) noexcept
{
    stepRate = newStepRate;
    for (int r = 1; r <= kMaxSubsteps; ++r)
        substepDuration[r] = 1.0 / (stepRate * r);
    reset();
}

void Hysteresis::reset() noexcept
{
    for (int lane = 0; lane < kLanes; ++lane)
    {
        previousField[lane] = 0.0;
        magnetisation[lane] = 0.0;
    }
}

void Hysteresis::setParameters (double newC, float newDrive, float newOutputNormalisation) noexcept
{
    c = newC;
    drive = newDrive;
    outputNormalisation = newOutputNormalisation;
}

// dM/dt at field H and magnetisation M while the field moves at fieldRate.
// The irreversible and total terms are put over one common denominator so a
// step costs one division beyond the Langevin's.
inline fastmath::Double2 Hysteresis::magnetisationSlope (fastmath::Double2 field,
                                                         fastmath::Double2 fieldRate,
                                                         fastmath::Double2 m) const noexcept
{
    using fastmath::Double2;
    using fastmath::splat;
    const auto langevin = fastmath::langevin (field + kCoupling * m);

    const Double2 direction = xsimd::select (fieldRate >= splat (0.0), splat (1.0), splat (-1.0));
    const Double2 towardsAnhysteretic = kSaturation * langevin.value - m;
    Double2 denominator = (1.0 - c) * direction * kPinning - kCoupling * towardsAnhysteretic;
    const Double2 clampedDenominator =
        xsimd::select (denominator < splat (0.0), splat (-kMinDenominator), splat (kMinDenominator));
    // Values within a millionth of zero are pushed out to that distance with their sign kept, so
    // this factor never divides by zero.
    denominator = xsimd::select ((denominator < splat (kMinDenominator)) & (denominator > splat (-kMinDenominator)),
                                 clampedDenominator,
                                 denominator);

    const Double2 reversible = kSaturation * langevin.slope * c;
    // The irreversible part acts only while the pull towards the anhysteretic value points the way
    // the field is moving.
    const Double2 irreversible =
        xsimd::select (towardsAnhysteretic * direction > splat (0.0), (1.0 - c) * towardsAnhysteretic, splat (0.0));
    const Double2 coupling = 1.0 - kCoupling * c * kSaturation * langevin.slope;
    return (reversible * denominator + irreversible) / (denominator * coupling) * fieldRate;
}

void Hysteresis::process (double (&lanes)[kLanes]) noexcept
{
    using fastmath::Double2;
    alignas (16) double fieldInput[kLanes];
    alignas (16) double dt[kLanes];
    alignas (16) double fieldPerSubstep[kLanes];
    alignas (16) double substepCount[kLanes];
    alignas (16) double fieldLanes[kLanes];
    int mostSubsteps = 1;

    for (int lane = 0; lane < kLanes; ++lane)
        fieldInput[lane] = static_cast<float> (lanes[lane]) * drive * (1.0 / kFieldLimit);
    const Double2 start = Double2::load_unaligned (previousField);
    // The tanh bends the driven input so the field levels off at kFieldLimit, while small inputs
    // pass almost unscaled.
    const Double2 field = kFieldLimit * fastmath::tanh (Double2::load_aligned (fieldInput));
    const Double2 fieldStep = field - start;
    field.store_aligned (fieldLanes);

    alignas (16) double stepLanes[kLanes];
    fieldStep.store_aligned (stepLanes);
    for (int lane = 0; lane < kLanes; ++lane)
    {
        const int substeps = substepsFor (stepLanes[lane]);
        substepCount[lane] = substeps;
        dt[lane] = substepDuration[substeps];
        fieldPerSubstep[lane] = stepLanes[lane] * kSubstepFraction[substeps];
        mostSubsteps = std::max (mostSubsteps, substeps);
    }
    // The field is taken to move in a straight line over the step, so one rate serves all
    // substeps.
    const Double2 fieldRate = stepRate * fieldStep;
    const Double2 dtLanes = Double2::load_aligned (dt);
    const Double2 perSubstep = Double2::load_aligned (fieldPerSubstep);
    const Double2 counts = Double2::load_aligned (substepCount);

    Double2 m = Double2::load_unaligned (magnetisation);
    // Lanes run in lockstep up to the largest count. With counts 1 and 3, the first lane takes its
    // new value at k = 0 and the select below holds it through k = 1 and 2.
    for (int k = 0; k < mostSubsteps; ++k)
    {
        const double substep = k;
        const Double2 k1 = magnetisationSlope (start + substep * perSubstep, fieldRate, m);
        const Double2 k2 = magnetisationSlope (start + (substep + 0.5) * perSubstep, fieldRate, m + 0.5 * dtLanes * k1);
        m = xsimd::select (fastmath::splat (substep) < counts, m + dtLanes * k2, m);
    }

    alignas (16) double mLanes[kLanes];
    m.store_aligned (mLanes);
    for (int lane = 0; lane < kLanes; ++lane)
    {
        double limited = std::clamp (mLanes[lane], -kSaturation, kSaturation);
        // std::clamp passes NaN through, so this catches what the limits cannot.
        if (! std::isfinite (limited))
            limited = 0.0;
        magnetisation[lane] = limited;
        previousField[lane] = fieldLanes[lane];
        lanes[lane] = static_cast<float> (limited * (1.0 / kSaturation)) * outputNormalisation;
    }
}
} // namespace larchmere

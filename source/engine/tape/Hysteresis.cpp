#include "engine/tape/Hysteresis.h"

#include "engine/shared/EngineSpec.h"
#include "engine/shared/FastExp.h"
#include "engine/shared/FastTanh.h"
#include "engine/tape/Langevin.h"
#include "engine/tape/PlaybackChain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace larchmere
{
namespace
{
constexpr double kFieldPerSubstep = 0.6;
constexpr double kMinDenominator = 0.000001;
constexpr double kSubstepFraction[Hysteresis::kMaxSubsteps + 1] = { 0.0, 1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0 };

// e^(2H) e^(2 alpha M) for |M| up to kSeriesMagnetisation (twice the
// saturation), as e^(2H) times the Taylor series of e^(2 alpha M) in M itself,
// to M^6: 2 alpha M stays within 0.051 inside the saturation and 0.102 inside
// twice it, where the first omitted term is below 2e-13 and 2e-11 relative.
// The coefficients are scaled by e^(2H), which does not wait for M, so the
// product costs nothing on the path from one M to the next.
constexpr double kSeriesMagnetisation = 2.0 * Hysteresis::kSaturation;
constexpr int kSeriesOrder = 6;

struct CouplingSeries
{
    double c[kSeriesOrder + 1] {};
    constexpr CouplingSeries()
    {
        double term = 1.0;
        for (int n = 0; n <= kSeriesOrder; ++n)
        {
            c[n] = term;
            term *= 2.0 * Hysteresis::kCoupling / (n + 1);
        }
    }
};
constexpr CouplingSeries kCouplingSeries;

// What plain process hands each sample to.
struct NothingAfter
{
    LARCHMERE_KERNEL void operator() (int, const double (&)[Hysteresis::kLanes]) noexcept {}
};

// delta, the field's direction, as the sign bit of the rate: flipping a
// sign bit is one operation where choosing between two values is three.
// Only a rate of -0 reads as falling here, and it moves M by 0 either way.
inline fastmath::Double2 fallingSign (fastmath::Double2 rateStep) noexcept
{
    return xsimd::bitwise_and (rateStep, fastmath::splat (-0.0));
}

// A den this close to 0 (relative to the Langevin function's denominator D)
// is rare, so the guard is a branch the processor predicts, off the path
// from one M to the next. True when it moved a lane.
inline bool guardDenominator (fastmath::Double2& denominator, fastmath::Double2 d) noexcept
{
    const fastmath::Double2 smallest = kMinDenominator * d;
    const auto tooSmall = xsimd::abs (denominator) < smallest;
    if (! xsimd::any (tooSmall)) [[likely]]
        return false;
    denominator =
        xsimd::select (tooSmall, xsimd::select (denominator < fastmath::splat (0.0), -smallest, smallest), denominator);
    return true;
}

inline fastmath::Double2 scaledCouplingExp (fastmath::Double2 m, fastmath::Double2 scale) noexcept
{
    const auto& c = kCouplingSeries.c;
    const fastmath::Double2 m2 = m * m;
    const fastmath::Double2 m4 = m2 * m2;
    const fastmath::Double2 low = (scale * c[0] + m * (scale * c[1])) + m2 * (scale * c[2] + m * (scale * c[3]));
    const fastmath::Double2 high = (scale * c[4] + m * (scale * c[5])) + m2 * (scale * c[6]);
    return low + m4 * high;
}
} // namespace

void Hysteresis::prepare (const EngineSpec& spec) noexcept
{
    wideBuild = spec.wideBuild;
    stepRate = spec.sampleRate;
    for (int r = 1; r <= kMaxSubsteps; ++r)
        substepDuration[r] = 1.0 / (stepRate * r);
    reset();
}

void Hysteresis::reset() noexcept
{
    for (int lane = 0; lane < kLanes; ++lane)
    {
        previousField[lane] = 0.0;
        previousFieldExp[lane] = 1.0;
        magnetisation[lane] = 0.0;
    }
}

void Hysteresis::setParameters (double newC, float newDrive, float newOutputNormalisation) noexcept
{
    const double c = newC;
    pinning = (1.0 - c) * kPinning;
    irreversible = 1.0 - c;
    reversible = kSaturation * c;
    coupling = kCoupling * c * kSaturation;
    drive = newDrive;
    outputNormalisation = newOutputNormalisation;
}

// How far M moves over a time h at field H while the field moves at
// fieldRate, given rateStep = fieldRate x h: dM/dt x h. With the Langevin
// function as L = P / D and L' = S / D^2, every term goes over one common
// denominator, so a step costs a single division: with
// T = Ms P - M D (the distance to the anhysteretic curve, times D),
// den D = (1 - c) delta k D - alpha T and the coupling D^2 = D^2 - alpha c Ms S,
//   dM/dt h = [Ms c S den + (1 - c) T D^2 (T delta > 0)] dH/dt h / (den coupling).
// D is positive, so every sign test reads the same on the scaled terms, and
// dH/dt h scales the numerator's constants before M is known.
//
// The Langevin function's argument is H + alpha M, and M is what each step
// waits for. Its exponential e^(2 (H + alpha M)) is taken as e^(2H), worked
// out ahead (fieldExp), times e^(2 alpha M), which is near 1 (|alpha M| <=
// 0.026 within the saturation) and so a short series: that keeps the range
// reduction and the table lookup of a full exp off the path from one M to
// the next. An M far outside the saturation takes the full exp.
//
// The step returns start + dM/dt h with the slope taken at m, so that the
// exponential form can end in one multiply-add.
fastmath::Double2 Hysteresis::magnetisationStep (fastmath::Double2 field,
                                                 fastmath::Double2 fieldExp,
                                                 fastmath::Double2 rateStep,
                                                 fastmath::Double2 m,
                                                 fastmath::Double2 start) const noexcept
{
    using fastmath::Double2;
    using fastmath::splat;
    const Double2 q = field + kCoupling * m;
    const auto inSeriesRange = xsimd::abs (m) <= splat (kSeriesMagnetisation);
    // Inside the series' range |q| stays below the Langevin function's
    // asymptotic form, so only an M far outside the saturation needs it.
    static_assert (kFieldLimit + kCoupling * kSeriesMagnetisation < langevin::kAsymptoticFrom);
    if (xsimd::all (inSeriesRange)) [[likely]]
    {
        const Double2 e = scaledCouplingExp (m, fieldExp);
        // Loud material keeps both lanes on the exponential form for long
        // stretches, a branch the processor predicts. A lane on that form
        // takes its own step whatever the other lane takes, so that a
        // channel rounds the same beside any other.
        const auto exponential = xsimd::abs (q) >= splat (langevin::kSeriesBelow);
        if (xsimd::all (exponential))
            return exponentialFormStep (q, e, rateStep, m, start);
        const Double2 other = ratioStep (langevin::ratioBelowAsymptote (q, e), rateStep, m, start);
        if (xsimd::any (exponential))
            return xsimd::select (exponential, exponentialFormStep (q, e, rateStep, m, start), other);
        return other;
    }
    return ratioStep (langevin::ratio (q, fastmath::expOfTwice (q)), rateStep, m, start);
}

// magnetisationStep from the Langevin function's ratio in any of its forms.
fastmath::Double2 Hysteresis::ratioStep (const langevin::Ratio& anhysteretic,
                                         fastmath::Double2 rateStep,
                                         fastmath::Double2 m,
                                         fastmath::Double2 start) const noexcept
{
    using fastmath::Double2;
    using fastmath::splat;
    const Double2 d = anhysteretic.denominator;
    const Double2 d2 = d * d;

    const Double2 falling = fallingSign (rateStep);
    const Double2 towardsAnhysteretic = kSaturation * anhysteretic.numerator - m * d;
    const Double2 pinningTerm = xsimd::bitwise_xor (splat (pinning), falling);
    // den = pinningTerm D - alpha T, gathered as D (pinningTerm + alpha M) -
    // alpha Ms P so that it does not wait for T.
    Double2 denominator = d * (pinningTerm + kCoupling * m) - (kCoupling * kSaturation) * anhysteretic.numerator;
    guardDenominator (denominator, d);

    const auto approaching = xsimd::bitwise_xor (towardsAnhysteretic, falling) > splat (0.0);
    // The factors that do not wait for T first, so that T joins last.
    const Double2 irreversibleTerm =
        xsimd::select (approaching, ((irreversible * rateStep) * d2) * towardsAnhysteretic, splat (0.0));
    const Double2 reversibleTerm = (reversible * rateStep) * anhysteretic.slopeNumerator * denominator;
    const Double2 couplingTerm = d2 - coupling * anhysteretic.slopeNumerator;
    return start + (reversibleTerm + irreversibleTerm) / (denominator * couplingTerm);
}

// magnetisationStep where both lanes take the Langevin function's
// exponential form, P = e (q - 1) + (q + 1), D = q (e - 1) and
// S = e (e - (2 + 4 q^2)) + 1, with e = e^(2q) the last value to arrive. T,
// den and D are then each one multiply-add on e, and the coupling D^2 -
// alpha c Ms S a quadratic in e, (q^2 - alpha c Ms) (e - 1)^2 +
// 4 alpha c Ms q^2 e, whose other factors are all known before e: the path
// from one M to the next passes through fewer operations than when T and den
// wait for P and D. The division by den times the coupling is taken as two
// reciprocals, each under way as soon as its own factor is ready (den a few
// operations before the coupling, both before the numerator), and the step
// ends in a multiply and a multiply-add: shorter than one division waiting
// for their product.
fastmath::Double2 Hysteresis::exponentialFormStep (fastmath::Double2 q,
                                                   fastmath::Double2 e,
                                                   fastmath::Double2 rateStep,
                                                   fastmath::Double2 m,
                                                   fastmath::Double2 start) const noexcept
{
    using fastmath::Double2;
    using fastmath::splat;
    const Double2 below = q - 1.0;
    const Double2 above = q + 1.0;
    const Double2 mq = m * q;
    const Double2 towardsAnhysteretic = e * (kSaturation * below - mq) + (kSaturation * above + mq);

    const Double2 falling = fallingSign (rateStep);
    const Double2 pinningTerm = xsimd::bitwise_xor (splat (pinning), falling);
    const Double2 pinnedQ = q * (pinningTerm + kCoupling * m);
    constexpr double kCoupledSaturation = kCoupling * kSaturation;
    const Double2 d = q * e - q;
    // den = e denRising - denConstant; the coupling = square e^2 + linear e + square.
    const Double2 denRising = pinnedQ - kCoupledSaturation * below;
    const Double2 denConstant = pinnedQ + kCoupledSaturation * above;
    const Double2 q2 = q * q;
    const Double2 square = q2 - coupling;
    const Double2 linear = 4.0 * coupling * q2 - 2.0 * square;
    Double2 denominator = e * denRising - denConstant;
    const Double2 couplingTerm = e * (square * e + linear) + square;
    guardDenominator (denominator, d);
    const Double2 denominatorReciprocal = 1.0 / denominator;
    const Double2 couplingReciprocal = 1.0 / couplingTerm;

    const Double2 slopeNumerator = e * (e - (2.0 + 4.0 * q2)) + 1.0;

    const auto approaching = xsimd::bitwise_xor (towardsAnhysteretic, falling) > splat (0.0);
    const Double2 irreversibleTerm =
        xsimd::select (approaching, ((irreversible * rateStep) * towardsAnhysteretic) * (d * d), splat (0.0));
    const Double2 reversibleTerm = ((reversible * rateStep) * denominator) * slopeNumerator;
    return start + ((reversibleTerm + irreversibleTerm) * denominatorReciprocal) * couplingReciprocal;
}

// The fields of a run of samples and their e^(2H), two samples at a time in
// four lanes: neither waits for the magnetisation.
void Hysteresis::prepareFields (const double (*samples)[kLanes], int count, Fields& fields) const noexcept
{
    for (int i = 0; i < count; ++i)
        for (int lane = 0; lane < kLanes; ++lane)
            fields.field[i][lane] = static_cast<float> (samples[i][lane]) * drive * (1.0 / kFieldLimit);
    // An odd run's last pair has a spare sample: give it a defined value.
    fields.field[count][0] = fields.field[count][1] = 0.0;

    for (int i = 0; i < count; i += 2)
    {
        fastmath::Double4 input, limited, exponential;
        std::memcpy (&input, fields.field[i], sizeof input);
        fastmath::tanh (input, limited);
        limited = kFieldLimit * limited;
        fastmath::expOfTwice (limited, exponential);
        std::memcpy (fields.field[i], &limited, sizeof limited);
        std::memcpy (fields.exponential[i], &exponential, sizeof exponential);
    }
}

// One midpoint Runge-Kutta substep of duration dt from field `from`, passing
// `middle`: M at its end. Both fields come with their e^(2H).
fastmath::Double2 Hysteresis::midpointStep (fastmath::Double2 from,
                                            fastmath::Double2 fromExp,
                                            fastmath::Double2 middle,
                                            fastmath::Double2 middleExp,
                                            fastmath::Double2 fieldRate,
                                            fastmath::Double2 dt,
                                            fastmath::Double2 m) const noexcept
{
    const fastmath::Double2 halfway = magnetisationStep (from, fromExp, fieldRate * (0.5 * dt), m, m);
    return magnetisationStep (middle, middleExp, fieldRate * dt, halfway, m);
}

void Hysteresis::step (double (&lanes)[kLanes],
                       fastmath::Double2 field,
                       fastmath::Double2 fieldExp,
                       fastmath::Double2& m,
                       fastmath::Double2& lastField,
                       fastmath::Double2& lastFieldExp) const noexcept
{
    using fastmath::Double2;
    using fastmath::splat;
    const Double2 start = lastField;
    const Double2 fieldStep = field - start;
    const Double2 fieldRate = stepRate * fieldStep;

    // ceil(|step| / 0.6) substeps, 1 to 4. All but the loudest and fastest
    // material takes one in both lanes, a branch the processor predicts,
    // which then needs no per-lane counts.
    const Double2 steps = xsimd::abs (fieldStep) * (1.0 / kFieldPerSubstep);
    if (xsimd::all (steps <= splat (1.0))) [[likely]]
    {
        // The middle's exponential is the geometric mean of the ends',
        // e^(H0 + H1) = sqrt(e^(2 H0) e^(2 H1)), a square root instead of an exp.
        const Double2 dt = splat (substepDuration[1]);
        const Double2 middleExp = xsimd::sqrt (lastFieldExp * fieldExp);
        m = midpointStep (start, lastFieldExp, start + 0.5 * fieldStep, middleExp, fieldRate, dt, m);
    }
    else
    {
        // One plus the number of the three thresholds a lane passes; the
        // per-count values then come from the tables.
        auto oneIf = [] (auto passed) { return xsimd::select (passed, splat (1.0), splat (0.0)); };
        const Double2 counts =
            1.0 + (oneIf (steps > splat (1.0)) + oneIf (steps > splat (2.0)) + oneIf (steps > splat (3.0)));
        alignas (16) double countLanes[kLanes];
        counts.store_aligned (countLanes);
        const int substeps[kLanes] = { static_cast<int> (countLanes[0]), static_cast<int> (countLanes[1]) };
        auto bySubsteps = [&] (const double (&values)[kMaxSubsteps + 1]) {
            return Double2 { values[substeps[0]], values[substeps[1]] };
        };
        const Double2 dt = bySubsteps (substepDuration);
        const Double2 perSubstep = fieldStep * bySubsteps (kSubstepFraction);

        // The substeps' fields are evenly spaced, so their exponentials
        // follow from the sample's first by repeated multiplies with
        // e^(2 perSubstep) and its square root (for the middles): one exp per
        // sample whatever the count. The last substep ends at this sample's
        // own field, whose exponential is ready.
        const Double2 stepExp = fastmath::expOfTwice (perSubstep);
        const Double2 halfStepExp = xsimd::sqrt (stepExp);
        Double2 fromExp = lastFieldExp;
        for (int k = 0; k < kMaxSubsteps; ++k)
        {
            const Double2 substep = splat (double (k));
            const auto active = substep < counts;
            if (! xsimd::any (active))
                break;
            const Double2 from = start + substep * perSubstep;
            const Double2 middle = start + (substep + 0.5) * perSubstep;
            // A lane past its count steps at a rate of 0, which moves its M
            // by exactly 0 (every term of the move is a multiple of the
            // rate, over a den and coupling kept away from 0), so M needs no
            // choice between lanes on its path from one substep to the next.
            const Double2 rate = xsimd::select (active, fieldRate, splat (0.0));
            m = midpointStep (from, fromExp, middle, fromExp * halfStepExp, rate, dt, m);
            fromExp = xsimd::select (substep + 1.0 >= counts, fieldExp, fromExp * stepExp);
        }
    }

    // Limited to +-Ms; a NaN (the only value the limits let through) becomes
    // 0. Both are rare, so the test is a branch the processor predicts, off
    // the path from one M to the next.
    if (! xsimd::all (xsimd::abs (m) <= splat (kSaturation))) [[unlikely]]
    {
        m = fastmath::clampLanes (m, -kSaturation, kSaturation);
        m = xsimd::select (m == m, m, splat (0.0));
    }
    lastField = field;
    lastFieldExp = fieldExp;
    alignas (16) double out[kLanes];
    m.store_aligned (out);
    for (int lane = 0; lane < kLanes; ++lane)
        lanes[lane] = static_cast<float> (out[lane] * (1.0 / kSaturation)) * outputNormalisation;
}

void Hysteresis::process (double (*samples)[kLanes], int count) noexcept
{
    NothingAfter nothing;
    process (samples, count, nothing);
}

template <typename After>
void Hysteresis::process (double (*samples)[kLanes], int count, After& after) noexcept
{
    using fastmath::Double2;
    instructions::run (wideBuild,
                       [&]() LARCHMERE_KERNEL
                       {
                           // The magnetisation and the last field in the kernel's own
                           // locals: captured from outside, they might alias the
                           // samples, and every output store would send M to memory
                           // and back on its way to the next sample.
                           Double2 m = Double2::load_unaligned (magnetisation);
                           Double2 lastField = Double2::load_unaligned (previousField);
                           Double2 lastFieldExp = Double2::load_unaligned (previousFieldExp);
                           Fields fields;
                           After local = after;
                           for (int from = 0; from < count; from += kRun)
                           {
                               const int n = std::min (kRun, count - from);
                               prepareFields (samples + from, n, fields);
                               for (int i = 0; i < n; ++i)
                               {
                                   step (samples[from + i],
                                         Double2::load_aligned (fields.field[i]),
                                         Double2::load_aligned (fields.exponential[i]),
                                         m,
                                         lastField,
                                         lastFieldExp);
                                   local (from + i, samples[from + i]);
                               }
                           }
                           after = local;
                           m.store_unaligned (magnetisation);
                           lastField.store_unaligned (previousField);
                           lastFieldExp.store_unaligned (previousFieldExp);
                       });
}

template void Hysteresis::process (double (*)[kLanes], int, PlaybackChain::FrontPass&) noexcept;
} // namespace larchmere

/*
 * Simulates recording to and playing back from tape, in place, on up to two channels. Input goes
 * into a ring buffer, is read back at a wobbling delay, then passes a biased soft clipper, treble
 * boost, hysteresis model, playback filters and a second clipper before being mixed with a dry
 * copy at the base delay. setParameters() sets a target; while current still moves towards it,
 * process() recomputes the coefficients for each sample, otherwise it works in chunks with both
 * channels in the lanes of one register. Both routes share channelStates, so their stages must
 * match in operation and order. prepare() has to run before process().
 */
#include "engine/TapeMachine.h"

#include "engine/CatmullRom.h"
#include "engine/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace larchmere
{
namespace
{
constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kTwoPi = 2.0 * kPi;

// Tape types: one row per type, interpolated by setParameters.
constexpr int kNumTapeTypes = 4;
constexpr double kMaxTapeType = kNumTapeTypes - 1;
// The values are positional and must follow the field order of Parameters. The rows stop at the
// shelf gain: drive, wow depth and amount come from the arguments of setParameters instead.
constexpr std::array<TapeMachine::Parameters, kNumTapeTypes> kTapeTypes { {
    // tau, level, bump1 f, gain, Q, high-pass f, bump2 f, gain, gap loss f, speed, wow scale, c, shelf f, gain
    { 0.00012, 4.0, 55.0, 3.0, 1.2, 28.0, 110.0, -1.0, 13500.0, 0.8, 2.0, 0.62, 10000.0, 0.0 },
    { 0.00007, 7.0, 18.0, 3.0, 0.8, 7.0, 90.0, -1.0, 11500.0, 0.5, 1.4, 0.6, 10000.0, 0.0 },
    { 0.00005, 10.0, 30.0, 3.0, 0.9, 10.0, 180.0, -0.3, 60000.0, 1.0, 1.0, 0.64, 10000.0, 0.0 },
    { 0.000025, 12.0, 55.0, 2.9, 0.8, 16.0, 200.0, 0.0, 70000.0, 2.0, 0.8, 0.95, 9000.0, 6.5 },
} };

// Parameter glide
constexpr double kGlideSeconds = 0.025;
// An exponential glide only approaches its target, so each one needs a distance at which it jumps
// there and ends. For a frequency that doubles, the log distance falls from 0.693 to 0.0001 in
// about 8.8 time constants, or 0.22 s.
constexpr double kLogSnap = 0.0001;
constexpr double kGainSnap = 0.0001;
constexpr double kShapeSnap = 0.00001;
constexpr double kSpeedSnap = 0.000001;
// Far finer than the other thresholds because the depth is multiplied by thousands of samples: at
// 48 kHz and speed 1 the slowest wow sine alone has about 6250 samples per unit of depth.
constexpr double kWowDepthSnap = 1e-9;

// Drive and wow
constexpr double kDriveRangeDb = 30.0;
constexpr double kDriveMinDb = -12.0;
constexpr double kWowDepthPerScale = 0.015;
// Bounds the wow excursion on either side of the base delay and also sizes the ring buffer, so the
// two stay consistent when this changes.
constexpr double kWowRangeSeconds = 0.0055;
constexpr int kBufferGuardSamples = 8;
constexpr float kMinReadDelay = 3.0f;
constexpr int kReadGuardSamples = 4;
constexpr double kWowFrequencies[3] = { 0.55, 4.3, 9.7 };
constexpr double kWowAmplitudes[3] = { 0.45, 0.3, 0.15 };
constexpr double kDriftSeconds = 1.3;
constexpr double kDriftDepth = 0.35;
constexpr unsigned long long kRandomSeed = 31390;
constexpr unsigned long long kRandomMultiplier = 25214903917ULL;
constexpr unsigned long long kRandomIncrement = 11;
constexpr unsigned long long kRandomMask = (1ULL << 48) - 1;

// Gain staging
constexpr double kReferenceLevelDb = 18.0;
constexpr double kInputGainPower = 0.6;
constexpr double kInputGainDivisor = 1.9952623149688795; // 10^0.3
constexpr double kWidthSlope = 0.338;
constexpr double kWidthOffset = 0.0019;
constexpr double kNormalisationKnee = 0.35;

// Saturation stages
constexpr double kRecordSlope = 0.7;
constexpr double kRecordBias = 0.006;
constexpr double kPlaybackSlope = 0.4;
constexpr double kPlaybackBias = 0.01;
constexpr double kPlaybackLowShape = 0.9;
// These time constants are 1 / (2 pi f) for 110 Hz and 140 Hz, for example 1 / (2 pi * 110) =
// 0.0014469 s.
constexpr double kLowPass110Tau = 0.0014468631190172304;
constexpr double kLowPass140Tau = 0.0011368210220849668;
constexpr double kDcBlockHz = 5.0;

// Equalisation
constexpr double kEmphasisRatio = 10.0;
constexpr double kHighPassQ = 0.707;
constexpr double kBump2Q = 1.4;
constexpr double kGapLossQ = 0.55;
constexpr double kMaxCornerRatio = 0.45;
constexpr double kMaxShelfRatio = 0.49;

// Hysteresis (Jiles-Atherton, shape folded into the field)
constexpr double kSaturation = 15.9; // Ms
constexpr double kPinning = 1.23;    // k
constexpr double kCoupling = 0.0016; // alpha
// The tanh in hysteresis() keeps the field within this value either way, so one sample can move it
// by at most 24, which the substep cap turns into four steps of 6.
constexpr double kFieldLimit = 12.0;
constexpr double kFieldPerSubstep = 0.6;
constexpr int kMaxSubsteps = 4;
constexpr double kSmallField = 0.0001;
constexpr double kMinDenominator = 0.000001;

// The saturation stages subtract the response to their bias alone, computed
// with the same tanh as the signal so that silence gives exactly 0.
const double kRecordBiasTanh = fastmath::tanh (kRecordSlope * kRecordBias);
const double kPlaybackBiasTanh = fastmath::tanh (kPlaybackSlope * kPlaybackBias);

double interpolateGeometric (double a, double b, double f) noexcept
{
    // Equal steps of f give equal ratios, which suits frequencies and times. Both ends must be
    // non-zero and of the same sign, so gains in dB, which can be 0 or negative, use the linear
    // form.
    return a * std::pow (b / a, f);
}

double interpolateLinear (double a, double b, double f) noexcept
{
    return a + (b - a) * f;
}

// Level compensation A(c): keeps the loudness of the hysteresis steady
// across coercivities.
double levelCompensation (double c) noexcept
{
    constexpr std::array<std::array<double, 2>, 8> points { {
        { 0.55, 1.0 },
        { 0.6, 1.15 },
        { 0.65, 1.25 },
        { 0.7, 1.335 },
        { 0.75, 1.42 },
        { 0.8, 1.46 },
        { 0.9, 1.46 },
        { 0.95, 1.43 },
    } };

    // Outside the table the end values hold. Inside, the first point at or above c closes the
    // segment: c = 0.62 lies 0.4 of the way from 0.6 to 0.65 and gives 1.15 + 0.4 * 0.1 = 1.19.
    if (c <= points.front()[0])
        return points.front()[1];
    for (size_t i = 1; i < points.size(); ++i)
    {
        if (c <= points[i][0])
        {
            const double f = (c - points[i - 1][0]) / (points[i][0] - points[i - 1][0]);
            return interpolateLinear (points[i - 1][1], points[i][1], f);
        }
    }
    return points.back()[1];
}

// A field added to the glide must be listed here as well as in glideStep(). If it is missing here,
// a change to that field alone does not start a glide.
bool sameGlidingValues (const TapeMachine::Parameters& a, const TapeMachine::Parameters& b) noexcept
{
    using P = TapeMachine::Parameters;
    // Every field but the wow scale, which never glides.
    constexpr double P::*fields[] = { &P::tau,
                                      &P::level,
                                      &P::bump1Frequency,
                                      &P::bump1Gain,
                                      &P::bump1Q,
                                      &P::highPassFrequency,
                                      &P::bump2Frequency,
                                      &P::bump2Gain,
                                      &P::gapLossFrequency,
                                      &P::speed,
                                      &P::hysteresisC,
                                      &P::shelfFrequency,
                                      &P::shelfGain,
                                      &P::driveDb,
                                      &P::wowDepth,
                                      &P::amount };
    for (auto field : fields)
        if (! juce::exactlyEqual (a.*field, b.*field))
            return false;
    return true;
}

// Moves a value a fraction of the way to its target on a log scale.
// Returns whether it is still moving.
bool glideGeometric (double& value, double target, double coefficient) noexcept
{
    if (juce::exactlyEqual (value, target))
        return false;
    // Multiplying by a power of the remaining ratio moves the logarithm by a fixed fraction: from
    // 100 towards 200 with a coefficient of 0.1 gives 100 * 2^0.1 = 107.2. Value and target must
    // both be positive.
    value *= std::pow (target / value, coefficient);
    if (std::abs (std::log (value / target)) <= kLogSnap)
        value = target;
    return ! juce::exactlyEqual (value, target);
}

bool glideLinear (double& value, double target, double coefficient, double snap) noexcept
{
    if (juce::exactlyEqual (value, target))
        return false;
    value += (target - value) * coefficient;
    if (std::abs (value - target) <= snap)
        value = target;
    return ! juce::exactlyEqual (value, target);
}

FirstOrderCoefficients onePoleLowPass (double tau, double sampleRate) noexcept
{
    // Bilinear transform of 1 / (1 + s tau), returned as b0, b1, a1. Gain is 1 at DC and 0 at
    // Nyquist.
    const double p = 2.0 * sampleRate * tau;
    return { 1.0 / (1.0 + p), 1.0 / (1.0 + p), (1.0 - p) / (1.0 + p) };
}

FirstOrderCoefficients dcBlocker (double frequency, double sampleRate) noexcept
{
    const double w = kTwoPi * frequency;
    // Bilinear transform of s / (s + w). b0 and b1 cancel, so a constant input decays to 0, while
    // the gain at Nyquist is 1.
    const double t = 2.0 * sampleRate + w;
    return { 2.0 * sampleRate / t, -2.0 * sampleRate / t, (w - 2.0 * sampleRate) / t };
}

// Unity at DC, `gainDb` at Nyquist.
FirstOrderCoefficients highShelf (double frequency, double gainDb, double sampleRate) noexcept
{
    const double g = std::pow (10.0, gainDb / 20.0);
    const double twoFs = 2.0 * sampleRate;
    // The sqrt(g) factor centres the shelf, so at `frequency` the gain is half of gainDb: 3.25 dB
    // for a 6.5 dB shelf. The limit at 0.49 of the sample rate keeps the tangent's argument below
    // pi / 2, beyond which it would turn negative.
    const double t =
        twoFs * std::tan (kPi * std::min (frequency, kMaxShelfRatio * sampleRate) / sampleRate) * std::sqrt (g);
    return { (twoFs * g + t) / (t + twoFs), (t - twoFs * g) / (t + twoFs), (t - twoFs) / (t + twoFs) };
}
// ceil(|step| / 0.6) limited to 1 .. 4, without the library call.
int substepsFor (double fieldStep) noexcept
{
    const double steps = std::abs (fieldStep) * (1.0 / kFieldPerSubstep);
    // Written as a negated comparison so that a NaN step also lands here and is never converted to
    // int.
    if (! (steps < kMaxSubsteps))
        return kMaxSubsteps;
    const int whole = static_cast<int> (steps);
    // Rounds up unless the quotient is already whole, and a zero step still gets one substep. A
    // field step of 1.5 gives 2.5, hence 3 substeps of 0.5.
    return std::max (1, static_cast<double> (whole) < steps ? whole + 1 : whole);
}

// Reciprocals indexed by substep count. Entry 0 is only padding, since substepsFor() returns at
// least 1.
constexpr double kSubstepFraction[kMaxSubsteps + 1] = { 0.0, 1.0, 1.0 / 2.0, 1.0 / 3.0, 1.0 / 4.0 };

// The pair forms of the filters: the same operations as the scalar ones, one
// channel per lane.
template <typename Pair>
fastmath::Double2 processFirstOrderPair (const FirstOrderCoefficients& c, Pair& s, fastmath::Double2 x) noexcept
{
    // Direct form I: the state is the previous input and output, so it keeps its meaning when a
    // glide changes the coefficients between samples.
    const fastmath::Double2 y = c.b0 * x + c.b1 * s.x1 - c.a1 * s.y1;
    s.x1 = x;
    s.y1 = y;
    return y;
}

template <typename Pair>
fastmath::Double2 processBiquadPair (const BiquadCoefficients& c, Pair& s, fastmath::Double2 x) noexcept
{
    // Transposed direct form II. y must be computed from the old s1 before s1 is replaced, and s1
    // must take the old s2 before s2 is replaced.
    const fastmath::Double2 y = c.b0 * x + s.s1;
    s.s1 = c.b1 * x - c.a1 * y + s.s2;
    s.s2 = c.b2 * x - c.a2 * y;
    return y;
}
} // namespace

TapeMachine::TapeMachine()
{
    // Jumping straight to a full parameter set means current already holds usable values when
    // prepare() derives coefficients from it.
    setParameters (1.0f, 0.0f, 0.0f, 1.0f, true);
}

void TapeMachine::prepare (double newSampleRate, int baseDelaySamples)
{
    sampleRate = newSampleRate;
    stepRate = newSampleRate;
    for (int r = 1; r <= kMaxSubsteps; ++r)
        substepDuration[r] = 1.0 / (stepRate * r);
    // The fraction of the remaining distance covered per sample for a 25 ms time constant: about
    // 0.00083 at 48 kHz.
    glideCoefficient = 1.0 - std::exp (-1.0 / (kGlideSeconds * sampleRate));
    wowRange = static_cast<float> (kWowRangeSeconds * sampleRate);
    inverseWowRange = 1.0 / wowRange;
    // The base delay is twice the value passed in. It stays a whole number, which lets readTape()
    // fetch the dry signal without interpolating.
    baseDelay = static_cast<float> (2 * baseDelaySamples);
    // Long enough for the base delay plus the full wow excursion, with spare samples for the
    // interpolation around the read point. The allocation happens here, so process() needs none.
    bufferLength = static_cast<int> (std::ceil (kWowRangeSeconds * sampleRate + baseDelay)) + kBufferGuardSamples;
    for (auto& buffer : buffers)
        buffer.assign (static_cast<size_t> (bufferLength), 0.0f);

    lowPass110 = onePoleLowPass (kLowPass110Tau, sampleRate);
    lowPass140 = onePoleLowPass (kLowPass140Tau, sampleRate);
    highPass5 = dcBlocker (kDcBlockHz, sampleRate);
    // Must follow the new sample rate, on which these coefficients depend.
    updateDerived();
    reset();
}

// Clears the audio history and restarts the wow from a fixed seed, so each run after a reset
// drifts identically. Parameters, coefficients and a pending glide are kept.
void TapeMachine::reset() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    for (auto& state : channelStates)
        state = {};
    for (auto& phase : wowPhases)
        phase = 0.0;
    driftPhase = 0.0;
    previousRandom = 0.0;
    nextRandomValue = 0.0;
    randomState = kRandomSeed;
}

void TapeMachine::setLowPassOverride (double frequencyHz) noexcept
{
    // A value of 0 or less hands the gap loss corner back to the tape type. The change takes
    // effect at once, without a glide.
    lowPassOverride = frequencyHz;
    updateDerived();
}

void TapeMachine::setParameters (float tapeType, float drive, float wow, float amount, bool noRamp) noexcept
{
    const double type = std::clamp (static_cast<double> (tapeType), 0.0, kMaxTapeType);
    // The row stops at the last but one so that row + 1 exists: type 3.0 gives row 2 with f = 1,
    // which is exactly the last row. Type 1.5 gives row 1 with f = 0.5, so tau becomes
    // sqrt(0.00007 * 0.00005) = 0.0000592.
    const int row = std::min (static_cast<int> (std::floor (type)), kNumTapeTypes - 2);
    const double f = type - row;
    const auto& a = kTapeTypes[(size_t)row];
    const auto& b = kTapeTypes[(size_t)row + 1];

    target.tau = interpolateGeometric (a.tau, b.tau, f);
    target.level = interpolateLinear (a.level, b.level, f);
    target.bump1Frequency = interpolateGeometric (a.bump1Frequency, b.bump1Frequency, f);
    target.bump1Gain = interpolateLinear (a.bump1Gain, b.bump1Gain, f);
    target.bump1Q = interpolateLinear (a.bump1Q, b.bump1Q, f);
    target.highPassFrequency = interpolateGeometric (a.highPassFrequency, b.highPassFrequency, f);
    target.bump2Frequency = interpolateGeometric (a.bump2Frequency, b.bump2Frequency, f);
    target.bump2Gain = interpolateLinear (a.bump2Gain, b.bump2Gain, f);
    target.gapLossFrequency = interpolateGeometric (a.gapLossFrequency, b.gapLossFrequency, f);
    target.speed = interpolateGeometric (a.speed, b.speed, f);
    target.wowScale = interpolateLinear (a.wowScale, b.wowScale, f);
    target.hysteresisC = interpolateLinear (a.hysteresisC, b.hysteresisC, f);
    target.shelfFrequency = interpolateGeometric (a.shelfFrequency, b.shelfFrequency, f);
    target.shelfGain = interpolateLinear (a.shelfGain, b.shelfGain, f);

    // Maps 0 .. 1 to -12 .. +18 dB, so unity drive sits at 0.4.
    target.driveDb = std::clamp (static_cast<double> (drive), 0.0, 1.0) * kDriveRangeDb + kDriveMinDb;
    const double wowAmount = std::clamp (static_cast<double> (wow), 0.0, 1.0);
    // The square gives finer control at low settings: wow 0.5 with a scale of 2.0 yields 0.25 *
    // 0.015 * 2 = 0.0075. This has to come after target.wowScale is set.
    target.wowDepth = wowAmount * wowAmount * kWowDepthPerScale * target.wowScale;
    target.amount = std::clamp (static_cast<double> (amount), 0.0, 1.0);

    // The wow scale only shapes the wow depth target; it never glides.
    current.wowScale = target.wowScale;

    if (noRamp)
    {
        current = target;
        updateDerived();
        glidePending = false;
    }
    else if (! sameGlidingValues (current, target))
    {
        // Hosts resend unchanged values every block; only a real change may
        // start the per-sample redesign of a glide.
        glidePending = true;
    }
}

// Moves each gliding value one sample closer to its target and rebuilds the coefficients. The flag
// it leaves behind decides whether process() may return to the chunked route.
void TapeMachine::glideStep() noexcept
{
    const double g = glideCoefficient;
    bool moving = false;
    // The |= operator evaluates its right side regardless of `moving`. A short-circuiting || would
    // stop the later values from gliding while an earlier one still moves.
    moving |= glideGeometric (current.tau, target.tau, g);
    moving |= glideGeometric (current.bump1Frequency, target.bump1Frequency, g);
    moving |= glideGeometric (current.highPassFrequency, target.highPassFrequency, g);
    moving |= glideGeometric (current.bump2Frequency, target.bump2Frequency, g);
    moving |= glideGeometric (current.gapLossFrequency, target.gapLossFrequency, g);
    moving |= glideGeometric (current.shelfFrequency, target.shelfFrequency, g);
    moving |= glideLinear (current.level, target.level, g, kGainSnap);
    moving |= glideLinear (current.bump1Gain, target.bump1Gain, g, kGainSnap);
    moving |= glideLinear (current.bump2Gain, target.bump2Gain, g, kGainSnap);
    moving |= glideLinear (current.shelfGain, target.shelfGain, g, kGainSnap);
    moving |= glideLinear (current.driveDb, target.driveDb, g, kGainSnap);
    moving |= glideLinear (current.amount, target.amount, g, kGainSnap);
    moving |= glideLinear (current.bump1Q, target.bump1Q, g, kShapeSnap);
    moving |= glideLinear (current.hysteresisC, target.hysteresisC, g, kShapeSnap);
    moving |= glideLinear (current.speed, target.speed, g, kSpeedSnap);
    moving |= glideLinear (current.wowDepth, target.wowDepth, g, kWowDepthSnap);
    glidePending = moving;
    // Runs on the last step too, so the coefficients match the values that have just snapped to
    // their targets.
    updateDerived();
}

void TapeMachine::updateDerived() noexcept
{
    const double fs = sampleRate;
    hysteresisC = current.hysteresisC;

    // Level and drive as linear factors. A row with a lower level has a smaller u and is therefore
    // driven harder, since both gains below divide by it: level 4 gives 0.2, level 12 gives 0.5.
    const double u = std::pow (10.0, (current.level - kReferenceLevelDb) / 20.0);
    const double v = std::pow (10.0, current.driveDb / 20.0);
    levelCompensation = larchmere::levelCompensation (hysteresisC);
    widthFactor = kWidthSlope * hysteresisC - kWidthOffset;
    const double drive = levelCompensation * v / u;
    const double widthDrive = widthFactor * drive;
    // Undoes the drive at low levels and flattens out at high ones: knee / widthDrive behaves like
    // 1 / widthDrive when that is small and tends to 0.35 when it is large. With c = 0.95, level
    // 12 and 0 dB drive, widthDrive is 0.911 and the result 1.15.
    const double knee = std::sqrt (1.0 + (kNormalisationKnee * widthDrive) * (kNormalisationKnee * widthDrive));
    hysteresisDrive = static_cast<float> (drive);
    // The divisor cancels u at level 12, so that row at 0 dB drive has an input gain of 1. The
    // power below 1 makes this stage follow the drive control more gently than the hysteresis
    // does.
    inputGain = static_cast<float> (std::pow (v, kInputGainPower) / (kInputGainDivisor * u));
    outputNormalisation = static_cast<float> (knee / widthDrive);
    makeupProduct = static_cast<double> (outputNormalisation) * hysteresisDrive * widthFactor;

    // Divides by the slope of the tanh at its bias point and by the input gain, so quiet signals
    // leave the record stage at the level they entered. inputGain must already be updated here.
    recordOutputScale = 1.0 / (kRecordSlope * (1.0 - kRecordBiasTanh * kRecordBiasTanh)) / inputGain;
    playbackOutputScale = 1.0 / (kPlaybackSlope * (1.0 - kPlaybackBiasTanh * kPlaybackBiasTanh));

    // Wow: per-sample phase steps and the delay (samples) per unit of depth.
    const double speed = current.speed;
    for (int i = 0; i < 3; ++i)
    {
        wowPhaseIncrements[i] = kTwoPi * kWowFrequencies[i] * speed / fs;
        // A sine delay of this size changes the playback rate by amplitude * depth at its peak,
        // whatever the frequency and speed. For the slowest sine at depth 0.015 that is 0.45 *
        // 0.015 = 0.675 %.
        wowSamplesPerDepth[i] = kWowAmplitudes[i] / (kTwoPi * speed * kWowFrequencies[i]) * fs;
    }
    driftPhaseIncrement = speed / (kDriftSeconds * fs);
    // Scaled by the same idea for the cosine ramp between random points: a full swing from -1 to 1
    // reaches a peak rate change of 0.35 * depth.
    driftSamplesPerDepth = (kDriftSeconds / speed) * kDriftDepth / kPi * fs;

    // The emphasis is (1 + s tau) / (1 + s tau / 10): unity at DC and rising to a factor of 10, or
    // 20 dB, at Nyquist, so treble reaches the hysteresis louder.
    const double p = 2.0 * fs * current.tau;
    const double q = p / kEmphasisRatio;
    preEmphasis = { (1.0 + p) / (1.0 + q), (1.0 - p) / (1.0 + q), (1.0 - q) / (1.0 + q) };
    // The exact inverse of preEmphasis, with numerator and denominator exchanged. Change both
    // together, or the overall response is no longer flat.
    deEmphasis = { (1.0 + q) / (1.0 + p), (1.0 - q) / (1.0 + p), (1.0 - p) / (1.0 + p) };

    highPass = BiquadCoefficients::makeHighPass (current.highPassFrequency, kHighPassQ, fs);
    bump1 = BiquadCoefficients::makePeaking (current.bump1Frequency, current.bump1Q, current.bump1Gain, fs);
    bump2 = BiquadCoefficients::makePeaking (current.bump2Frequency, kBump2Q, current.bump2Gain, fs);
    const double gapLossHz = lowPassOverride > 0.0 ? lowPassOverride : current.gapLossFrequency;
    // Some rows place this corner above the audio band, so it is held below Nyquist: 60 kHz
    // becomes 21.6 kHz at a 48 kHz sample rate.
    gapLoss = BiquadCoefficients::makeLowPass (std::min (kMaxCornerRatio * fs, gapLossHz), kGapLossQ, fs);
    shelf = highShelf (current.shelfFrequency, current.shelfGain, fs);
}

// drand48: a 48-bit linear congruential generator, uniform in [-1, 1).
double TapeMachine::nextRandom() noexcept
{
    // The product can exceed 64 bits, but unsigned arithmetic wraps and the low 48 bits that the
    // mask keeps are still right.
    randomState = (randomState * kRandomMultiplier + kRandomIncrement) & kRandomMask;
    const auto bits = static_cast<double> (randomState >> 16);
    // The upper 32 bits of the state are scaled, so 0 maps to -1 and the largest value falls just
    // short of 1.
    return bits * (1.0 / 4294967296.0) * 2.0 - 1.0;
}

double TapeMachine::wowOffsetSamples (double depth) const noexcept
{
    double samples = 0.0;
    for (int i = 0; i < 3; ++i)
        samples += fastmath::sin (wowPhases[i]) * depth * wowSamplesPerDepth[i];

    // A raised cosine has zero slope at both ends, so the drift passes through each random point
    // without a jump in playback rate.
    const double blend = 0.5 - 0.5 * fastmath::cos (kPi * driftPhase);
    const double drift = previousRandom + (nextRandomValue - previousRandom) * blend;
    return samples + drift * depth * driftSamplesPerDepth;
}

void TapeMachine::advanceWow() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        wowPhases[i] += wowPhaseIncrements[i];
        // One subtraction is enough as long as the increment stays below a full turn. Wrapping
        // keeps the argument small, so precision does not fade over a long run.
        if (wowPhases[i] >= kTwoPi)
            wowPhases[i] -= kTwoPi;
    }

    driftPhase += driftPhaseIncrement;
    if (driftPhase >= 1.0)
    {
        driftPhase -= 1.0;
        // The old end point becomes the new start, which keeps the drift continuous. After a reset
        // both points are 0, so the first interval has no drift.
        previousRandom = nextRandomValue;
        nextRandomValue = nextRandom();
    }
}

double TapeMachine::recordSaturation (ChannelState& state, double x) const noexcept
{
    const double gain = inputGain;
    const double g = x * gain;
    const double lows = processFirstOrder (lowPass140, state.lowPass140, g);
    // Exchanges the low band for its tanh before the main curve, so bass is compressed twice. A
    // purely low signal of 2.0 enters the outer tanh as 0.964. The bias makes the curve
    // asymmetric, which adds even harmonics.
    const double bent = fastmath::tanh (kRecordSlope * (g + fastmath::tanh (lows) - lows + kRecordBias));
    return (bent - kRecordBiasTanh) * recordOutputScale;
}

// dM/dt of the Jiles-Atherton model at field H and magnetisation M while the
// field moves at fieldRate, for both channels at once. The irreversible and
// total terms are put over one common denominator so a step costs one
// division beyond the Langevin's.
inline fastmath::Double2 TapeMachine::magnetisationSlope (fastmath::Double2 field,
                                                          fastmath::Double2 fieldRate,
                                                          fastmath::Double2 magnetisation) const noexcept
{
    using fastmath::splat;
    const double c = hysteresisC;
    const auto langevin = fastmath::langevin (field + kCoupling * magnetisation);

    // At a rate of 0 the direction is arbitrary, because the result is multiplied by the rate at
    // the end.
    const fastmath::Double2 direction = fieldRate >= splat (0.0) ? splat (1.0) : splat (-1.0);
    const fastmath::Double2 towardsAnhysteretic = kSaturation * langevin.value - magnetisation;
    fastmath::Double2 denominator = (1.0 - c) * direction * kPinning - kCoupling * towardsAnhysteretic;
    // Keeps the denominator at least 0.000001 from zero while preserving its sign, so the division
    // below stays finite. The pinning term shrinks as c grows: at c = 0.95 it is 0.05 * 1.23 =
    // 0.0615.
    const fastmath::Double2 clampedDenominator =
        denominator < splat (0.0) ? splat (-kMinDenominator) : splat (kMinDenominator);
    denominator = (denominator < splat (kMinDenominator) && denominator > splat (-kMinDenominator)) ? clampedDenominator
                                                                                                    : denominator;

    const fastmath::Double2 reversible = kSaturation * langevin.slope * c;
    // The irreversible part counts only while the magnetisation would move the way the field is
    // moving. Without this condition it could run against the field just after a reversal.
    const fastmath::Double2 irreversible =
        towardsAnhysteretic * direction > splat (0.0) ? (1.0 - c) * towardsAnhysteretic : splat (0.0);
    const fastmath::Double2 coupling = 1.0 - kCoupling * c * kSaturation * langevin.slope;
    // Equals (reversible + irreversible / denominator) / coupling * fieldRate, with the inner
    // division multiplied out.
    return (reversible * denominator + irreversible) / (denominator * coupling) * fieldRate;
}

// One sample of the Jiles-Atherton model, integrated with midpoint
// Runge-Kutta steps whose count follows the field's slope. The two channels
// step together in the lanes of one register; a channel that needs fewer
// substeps keeps its magnetisation while the other finishes. With one
// channel the second lane repeats the first and is never stored.
void TapeMachine::hysteresis (double* signal, int numChannels) noexcept
{
    using fastmath::Double2;
    int substeps[kMaxChannels] {};
    Double2 dt {}, fieldRate {}, fieldPerSubstep {}, start {}, fieldInput {}, m {};
    int mostSubsteps = 1;

    for (int lane = 0; lane < kMaxChannels; ++lane)
    {
        // Index 0 serves both lanes in mono. numChannels must be at least 1 for this index to be
        // valid.
        const int c = std::min (lane, numChannels - 1);
        fieldInput[lane] = static_cast<float> (signal[c]) * hysteresisDrive * (1.0 / kFieldLimit);
        start[lane] = channelStates[c].previousField;
        m[lane] = channelStates[c].magnetisation;
    }
    // Limits the field smoothly to +/-12 while small inputs pass almost unchanged.
    const Double2 field = kFieldLimit * fastmath::tanh (fieldInput);
    const Double2 fieldStep = field - start;

    for (int lane = 0; lane < kMaxChannels; ++lane)
    {
        // Each lane gets its own step count, and dt and the field increment must use that same
        // count so that the substeps together span exactly one sample.
        substeps[lane] = substepsFor (fieldStep[lane]);
        dt[lane] = substepDuration[substeps[lane]];
        fieldPerSubstep[lane] = fieldStep[lane] * kSubstepFraction[substeps[lane]];
        mostSubsteps = std::max (mostSubsteps, substeps[lane]);
    }
    // dt * fieldRate works out as fieldStep / substeps, so the change per substep depends on how
    // far the field moves.
    fieldRate = stepRate * fieldStep;

    for (int k = 0; k < mostSubsteps; ++k)
    {
        const double substep = k;
        const Double2 k1 = magnetisationSlope (start + substep * fieldPerSubstep, fieldRate, m);
        // The slope at the start predicts the magnetisation half a substep ahead, and the slope
        // found there carries the whole substep.
        const Double2 k2 = magnetisationSlope (start + (substep + 0.5) * fieldPerSubstep, fieldRate, m + 0.5 * dt * k1);
        // -1 sets every bit of a lane, as the vector select needs. With counts of 1 and 3, lane 0
        // takes its update at k = 0 only and ignores the next two.
        const fastmath::Int2 active { k < substeps[0] ? -1 : 0, k < substeps[1] ? -1 : 0 };
        m = active ? m + dt * k2 : m;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        auto& state = channelStates[c];
        double magnetisation = std::clamp (m[c], -kSaturation, kSaturation);
        // NaN passes through std::clamp because both of its comparisons are false, so it is caught
        // here. Stored, it would spoil every later sample.
        if (! std::isfinite (magnetisation))
            magnetisation = 0.0;
        state.magnetisation = magnetisation;
        state.previousField = field[c];
        // Scaled so that full saturation is +/-1 before the level correction from updateDerived().
        signal[c] = static_cast<float> (magnetisation * (1.0 / kSaturation)) * outputNormalisation;
    }
}

double TapeMachine::playbackSaturation (ChannelState& state, double z) const noexcept
{
    const double lows = processFirstOrder (lowPass110, state.lowPass110, z);
    // Dividing by 0.9 again keeps the slope at 1 for quiet lows, so they cancel against `lows`
    // below and only loud bass is bent: 2.0 becomes tanh(1.8) / 0.9 = 1.05.
    const double shapedLows = fastmath::tanh (kPlaybackLowShape * lows) * (1.0 / kPlaybackLowShape);
    const double bent = fastmath::tanh (kPlaybackSlope * (shapedLows - lows + z + kPlaybackBias));
    return (bent - kPlaybackBiasTanh) * playbackOutputScale;
}

double TapeMachine::playbackEqualisation (ChannelState& state, double z) const noexcept
{
    z = processFirstOrder (deEmphasis, state.deEmphasis, z);
    z = processBiquad (highPass, state.highPass, z);
    z = processBiquad (bump1, state.bump1, z);
    z = processBiquad (bump2, state.bump2, z);
    z = processBiquad (gapLoss, state.gapLoss, z);
    return processFirstOrder (shelf, state.shelf, z);
}

// Record saturation and pre-emphasis: what the hysteresis is driven with.
double TapeMachine::recordChain (ChannelState& state, float x) const noexcept
{
    return processFirstOrder (preEmphasis, state.preEmphasis, recordSaturation (state, x));
}

// De-emphasis, head bumps, gap loss, shelf, playback saturation and the
// final 5 Hz high-pass.
double TapeMachine::playbackChain (ChannelState& state, double z) const noexcept
{
    z = playbackSaturation (state, playbackEqualisation (state, z));
    return processFirstOrder (highPass5, state.highPass5, z);
}

// Advances the wow by one sample, records one input sample per channel and
// reads the wow-modulated tape and the dry reference behind it.
void TapeMachine::readTape (float* const* channels, int numChannels, int j, double mix, float* wet, float* dry) noexcept
{
    // The mix scales the wow as well. At a mix of 0 the tape is read at the base delay and
    // coincides with the dry signal, provided that delay lies within the clamp below.
    const double depth = mix * current.wowDepth;
    const double offset = depth > 0.0 ? wowOffsetSamples (depth) : 0.0;
    // Advances even when the depth is 0, so the wow keeps its place in time and does not restart
    // when it is turned up again.
    advanceWow();

    // The tanh folds large excursions smoothly into the 5.5 ms range. Small offsets pass nearly
    // unchanged.
    float readDelay = static_cast<float> (fastmath::tanh (offset * inverseWowRange)) * wowRange + baseDelay;
    // Keeps the interpolated read clear of the write position on both sides, where neighbouring
    // samples would come from opposite ends of the recording.
    readDelay = std::clamp (readDelay, kMinReadDelay, static_cast<float> (bufferLength - kReadGuardSamples));
    lastReadDelay = readDelay;

    const int dryOffset = static_cast<int> (baseDelay);
    // Wraps a negative index once: with a length of 300, a write index of 3 and a delay of 10, the
    // dry sample is at 293.
    const int dryIndex = writeIndex >= dryOffset ? writeIndex - dryOffset : writeIndex - dryOffset + bufferLength;
    for (int c = 0; c < numChannels; ++c)
    {
        float* buffer = buffers[c].data();
        // A non-finite sample would poison every filter state for good; the
        // tape records it as silence instead.
        const float input = channels[c][j];
        // The input is stored before either read, so a base delay of 0 finds the current sample.
        buffer[writeIndex] = std::isfinite (input) ? input : 0.0f;
        wet[c] = catmullRomRead (buffer, bufferLength, writeIndex, readDelay);
        // The dry reference sits at the whole-sample base delay, where the
        // interpolated read is the stored sample itself.
        dry[c] = buffer[dryIndex];
    }

    if (++writeIndex >= bufferLength)
        writeIndex = 0;
}

// One sample at a time, recomputing the gliding coefficients before each.
void TapeMachine::processGliding (float* const* channels, int numChannels, int j, double mix, bool colour) noexcept
{
    glideStep();

    float wet[kMaxChannels] {}, dry[kMaxChannels] {};
    readTape (channels, numChannels, j, mix, wet, dry);

    // With no mix the colouring stages are skipped and their states stay frozen until colour
    // returns. The delay line still runs, so latency is unchanged.
    if (! colour)
    {
        for (int c = 0; c < numChannels; ++c)
            channels[c][j] = wet[c];
        return;
    }

    double taped[kMaxChannels] {};
    for (int c = 0; c < numChannels; ++c)
        taped[c] = recordChain (channelStates[c], wet[c]);
    // The record stage must be finished for both channels first, because the hysteresis steps them
    // together.
    hysteresis (taped, numChannels);
    const double wetness = mix * current.amount;
    for (int c = 0; c < numChannels; ++c)
    {
        const double z = playbackChain (channelStates[c], taped[c]);
        channels[c][j] = static_cast<float> (dry[c] + wetness * (z - dry[c]));
    }
}

// Gathers the filter states of the channels into lanes; with one channel the
// second lane repeats the first.
TapeMachine::ChannelPair TapeMachine::loadPair (int numChannels) const noexcept
{
    ChannelPair pair;
    for (int lane = 0; lane < kMaxChannels; ++lane)
    {
        // Magnetisation and previous field are not copied: hysteresis() reads and writes them in
        // channelStates directly.
        const auto& state = channelStates[std::min (lane, numChannels - 1)];
        auto loadFirstOrder = [lane] (FirstOrderPair& to, const FirstOrderState& from)
        {
            to.x1[lane] = from.x1;
            to.y1[lane] = from.y1;
        };
        auto loadBiquad = [lane] (BiquadPair& to, const BiquadState& from)
        {
            to.s1[lane] = from.s1;
            to.s2[lane] = from.s2;
        };
        loadFirstOrder (pair.preEmphasis, state.preEmphasis);
        loadFirstOrder (pair.deEmphasis, state.deEmphasis);
        loadFirstOrder (pair.shelf, state.shelf);
        loadFirstOrder (pair.lowPass110, state.lowPass110);
        loadFirstOrder (pair.lowPass140, state.lowPass140);
        loadFirstOrder (pair.highPass5, state.highPass5);
        loadBiquad (pair.highPass, state.highPass);
        loadBiquad (pair.bump1, state.bump1);
        loadBiquad (pair.bump2, state.bump2);
        loadBiquad (pair.gapLoss, state.gapLoss);
    }
    return pair;
}

void TapeMachine::storePair (const ChannelPair& pair, int numChannels) noexcept
{
    // Writes back only the real channels and only the filter states. The magnetisation and field
    // that hysteresis() updated in the meantime must not be overwritten.
    for (int c = 0; c < numChannels; ++c)
    {
        auto& state = channelStates[c];
        auto storeFirstOrder = [c] (FirstOrderState& to, const FirstOrderPair& from)
        {
            to.x1 = from.x1[c];
            to.y1 = from.y1[c];
        };
        auto storeBiquad = [c] (BiquadState& to, const BiquadPair& from)
        {
            to.s1 = from.s1[c];
            to.s2 = from.s2[c];
        };
        storeFirstOrder (state.preEmphasis, pair.preEmphasis);
        storeFirstOrder (state.deEmphasis, pair.deEmphasis);
        storeFirstOrder (state.shelf, pair.shelf);
        storeFirstOrder (state.lowPass110, pair.lowPass110);
        storeFirstOrder (state.lowPass140, pair.lowPass140);
        storeFirstOrder (state.highPass5, pair.highPass5);
        storeBiquad (state.highPass, pair.highPass);
        storeBiquad (state.bump1, pair.bump1);
        storeBiquad (state.bump2, pair.bump2);
        storeBiquad (state.gapLoss, pair.gapLoss);
    }
}

// recordChain for both channels at once.
fastmath::Double2 TapeMachine::recordChain (ChannelPair& pair, fastmath::Double2 x) const noexcept
{
    // Must stay equivalent to recordSaturation() followed by the pre-emphasis, because a glide can
    // hand the same states from one version to the other within a block.
    const double gain = inputGain;
    const fastmath::Double2 g = x * gain;
    const fastmath::Double2 lows = processFirstOrderPair (lowPass140, pair.lowPass140, g);
    const fastmath::Double2 bent = fastmath::tanh (kRecordSlope * (g + fastmath::tanh (lows) - lows + kRecordBias));
    return processFirstOrderPair (preEmphasis, pair.preEmphasis, (bent - kRecordBiasTanh) * recordOutputScale);
}

// playbackChain for both channels at once.
fastmath::Double2 TapeMachine::playbackChain (ChannelPair& pair, fastmath::Double2 z) const noexcept
{
    // The filter order has to match playbackEqualisation(), and each state belongs to its own
    // filter. A new stage needs adding in both versions as well as in loadPair() and storePair().
    z = processFirstOrderPair (deEmphasis, pair.deEmphasis, z);
    z = processBiquadPair (highPass, pair.highPass, z);
    z = processBiquadPair (bump1, pair.bump1, z);
    z = processBiquadPair (bump2, pair.bump2, z);
    z = processBiquadPair (gapLoss, pair.gapLoss, z);
    z = processFirstOrderPair (shelf, pair.shelf, z);

    const fastmath::Double2 lows = processFirstOrderPair (lowPass110, pair.lowPass110, z);
    const fastmath::Double2 shapedLows = fastmath::tanh (kPlaybackLowShape * lows) * (1.0 / kPlaybackLowShape);
    const fastmath::Double2 bent = fastmath::tanh (kPlaybackSlope * (shapedLows - lows + z + kPlaybackBias));
    return processFirstOrderPair (highPass5, pair.highPass5, (bent - kPlaybackBiasTanh) * playbackOutputScale);
}

// A run of samples with fixed coefficients, stage by stage: the record and
// playback stages of successive samples do not wait for each other (only the
// hysteresis carries state from sample to sample), so the processor overlaps
// them instead of waiting out each sample's chain of tanh in turn. Both
// channels share each stage in the lanes of one register.
void TapeMachine::processSteady (float* const* channels,
                                 int numChannels,
                                 int start,
                                 int count,
                                 const double* mix,
                                 bool colour) noexcept
{
    // The whole run is recorded and read first. Output goes back into the same channel buffers, so
    // no sample may be overwritten before this loop has stored it.
    for (int i = 0; i < count; ++i)
    {
        float wet[kMaxChannels] {}, dry[kMaxChannels] {};
        readTape (channels, numChannels, start + i, mix[i], wet, dry);
        for (int c = 0; c < numChannels; ++c)
        {
            scratch.wet[c][i] = wet[c];
            scratch.dry[c][i] = dry[c];
        }
    }

    if (! colour)
    {
        for (int c = 0; c < numChannels; ++c)
            std::copy (scratch.wet[c], scratch.wet[c] + count, channels[c] + start);
        return;
    }

    const int second = numChannels - 1; // the lane-1 source: the first channel again in mono
    auto pair = loadPair (numChannels);
    for (int i = 0; i < count; ++i)
    {
        const fastmath::Double2 x { scratch.wet[0][i], scratch.wet[second][i] };
        const fastmath::Double2 taped = recordChain (pair, x);
        scratch.taped[0][i] = taped[0];
        scratch.taped[1][i] = taped[1];
    }

    // This loop stays strictly sequential, since each sample starts from the field and
    // magnetisation left by the one before.
    for (int i = 0; i < count; ++i)
    {
        double lockstep[kMaxChannels] {};
        for (int c = 0; c < numChannels; ++c)
            lockstep[c] = scratch.taped[c][i];
        hysteresis (lockstep, numChannels);
        for (int c = 0; c < numChannels; ++c)
            scratch.taped[c][i] = lockstep[c];
    }

    const double amount = current.amount;
    for (int i = 0; i < count; ++i)
    {
        const fastmath::Double2 z =
            playbackChain (pair, fastmath::Double2 { scratch.taped[0][i], scratch.taped[second][i] });
        for (int c = 0; c < numChannels; ++c)
        {
            const double dry = scratch.dry[c][i];
            // A crossfade written as dry plus a share of the difference: a product of 0 gives the
            // dry sample.
            channels[c][start + i] = static_cast<float> (dry + mix[i] * amount * (z[c] - dry));
        }
    }
    // Without this the next chunk or glide would continue from the states held before this run,
    // which would be heard as a click.
    storePair (pair, numChannels);
}

void TapeMachine::process (float* const* channels,
                           int numChannels,
                           int numSamples,
                           float mixStart,
                           float mixEnd) noexcept
{
    if (bufferLength <= 0)
        return; // not prepared: leave the audio as it is

    numChannels = std::min (numChannels, kMaxChannels);
    // Decided once for the block, so a fade from or to 0 runs the colouring stages throughout.
    const bool colour = mixStart > 0.0f || mixEnd > 0.0f;
    // Counts from j + 1 so that the last sample lands on mixEnd and the next block can go on from
    // there: 0 to 1 over four samples gives 0.25, 0.5, 0.75, 1.
    auto mixAt = [&] (int j) { return mixStart + (mixEnd - mixStart) * static_cast<double> (j + 1) / numSamples; };

    int j = 0;
    while (j < numSamples)
    {
        // Tested again for each sample, so when a glide ends in the middle of a block the rest
        // goes to the faster route.
        if (glidePending)
        {
            processGliding (channels, numChannels, j, mixAt (j), colour);
            ++j;
            continue;
        }

        // The chunk length also limits how much of the scratch arrays processSteady() fills.
        const int count = std::min (kChunk, numSamples - j);
        double mix[kChunk];
        for (int i = 0; i < count; ++i)
            mix[i] = mixAt (j + i);
        processSteady (channels, numChannels, j, count, mix, colour);
        j += count;
    }
}
} // namespace larchmere

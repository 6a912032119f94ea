// The tape machine against a plain transcription of its formulas: scalar
// double precision, std::exp and std::tanh, the Langevin function from its
// definition, the midpoint Runge-Kutta integrator as written, and its own
// copies of every constant and table. The machine's fast lanes are otherwise
// only compared with their own scalar path, so a wrong constant or a
// reordered formula shared by both would go unseen here without this. Wow
// stays off: with wow the integrator is so sensitive that one rounding step
// moves peaks, and only levels and spectra can be compared.

#include "engine/shared/EngineConstants.h"
#include "engine/tape/TapeMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace larchmere
{
namespace
{
// Feeds one synthetic signal to TapeMachine and to ReferenceTape and compares the outputs sample
// by sample. Both run at kRate, 96 kHz, and kHostRate only sets the reference's delay length. The
// reference takes its settings in set(), turns them into coefficients in design() and consumes
// them in sample(), with glide() stepping them between samples. Both must get the same settings at
// the same block start, because filter, hysteresis and glide state all carry on from block to
// block.
constexpr double kHostRate = 48000.0;
constexpr double kRate = 2.0 * kHostRate;
constexpr int kBlock = 64;

struct Coefficients1
{
    double b0, b1, a1;
};

// Already divided by a0, so the recursion in State2 has an implied leading 1.
struct Coefficients2
{
    double b0, b1, b2, a1, a2;
};

struct State1
{
    double x1 = 0.0, y1 = 0.0;

    // Direct form I: the state is the last input and output themselves, so it stays meaningful
    // when a glide changes the coefficients between samples.
    double run (const Coefficients1& c, double x)
    {
        const double y = c.b0 * x + c.b1 * x1 - c.a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

struct State2
{
    double s1 = 0.0, s2 = 0.0;

    // Transposed direct form II. s1 must be updated before s2, since it needs the s2 left by the
    // previous sample.
    double run (const Coefficients2& c, double x)
    {
        const double y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
};

// gainDb matters only for the peaking kind; the other two ignore it.
Coefficients2 cookbook (int kind, double f, double q, double gainDb, double fs)
{
    const double w = 2.0 * kPi * f / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double c = std::cos (w);
    double b0, b1, b2, a0, a1, a2;
    if (kind == 0) // low-pass
    {
        b0 = b2 = (1.0 - c) / 2.0;
        b1 = 1.0 - c;
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
    }
    else if (kind == 1) // high-pass
    {
        b0 = b2 = (1.0 + c) / 2.0;
        b1 = -(1.0 + c);
        a0 = 1.0 + alpha;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha;
    }
    else // peaking
    {
        // The divisor 40 gives the square root of the linear gain. At the centre frequency the
        // response is (alpha * a) / (alpha / a) = a * a, the full gain; at 0 dB numerator and
        // denominator are equal and the filter passes its input unchanged.
        const double a = std::pow (10.0, gainDb / 40.0);
        b0 = 1.0 + alpha * a;
        b1 = a1 = -2.0 * c;
        b2 = 1.0 - alpha * a;
        a0 = 1.0 + alpha / a;
        a2 = 1.0 - alpha / a;
    }
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// The machine as its formulas read, one channel per object state.
class ReferenceTape
{
public:
    static constexpr int kFields = 16; // everything but the wow scale glides
    // tau, level, bump1 f, gain, Q, high-pass f, bump2 f, gain, gap loss f,
    // speed, wow scale, c, shelf f, shelf gain
    static constexpr double kTypes[4][14] = {
        { 0.00012, 4, 55, 3, 1.2, 28, 110, -1, 13500, 0.8, 2, 0.62, 10000, 0 },
        { 0.00007, 7, 18, 3, 0.8, 7, 90, -1, 11500, 0.5, 1.4, 0.6, 10000, 0 },
        { 0.00005, 10, 30, 3, 0.9, 10, 180, -0.3, 60000, 1, 1, 0.64, 10000, 0 },
        { 0.000025, 12, 55, 2.9, 0.8, 16, 200, 0, 70000, 2, 0.8, 0.95, 9000, 6.5 },
    };

    // One slot more than the delay: 2 x 288 = 576 samples back needs 577, because the new sample
    // is written before the old one is read.
    explicit ReferenceTape (int numChannels) : channels ((size_t)numChannels)
    {
        base = 2 * (int)std::lround (0.006 * kHostRate);
        for (auto& ch : channels)
            ch.tape.assign ((size_t)base + 1, 0.0f);
    }

    // tau, level, bump1 f, bump1 gain, bump1 Q, high-pass f, bump2 f,
    // bump2 gain, gap loss f, speed, c, shelf f, shelf gain, drive, wow
    // depth, amount. Types blend geometrically in the time constant, the
    // frequencies and the speed; glides are geometric for the time constant
    // and the frequencies only.
    static constexpr bool kGeometricBlend[kFields] = { true, false, true,  false, false, true,  true,  false,
                                                       true, true,  false, true,  false, false, false, false };
    static constexpr bool kGeometricGlide[kFields] = { true, false, true,  false, false, true,  true,  false,
                                                       true, false, false, true,  false, false, false, false };
    // How close a field must come before it lands on its target: a log ratio for the geometric
    // fields, otherwise a difference in the field's own unit, such as 0.0001 dB for the drive.
    static constexpr double kSnap[kFields] = { 1e-4, 1e-4, 1e-4, 1e-4, 1e-5, 1e-4, 1e-4, 1e-4,
                                               1e-4, 1e-6, 1e-5, 1e-4, 1e-4, 1e-4, 1e-9, 1e-4 };

    // The first call must pass noRamp = true: current starts as zeros, and a geometric glide
    // divides by the current value. Later glides run straight between the blended values, so going
    // from type 0.5 to 2.5 does not pass through the values of types 1 and 2.
    void set (double tapeType, double drive, bool noRamp)
    {
        const double type = std::clamp (tapeType, 0.0, 3.0);
        // Capping the row at 2 keeps r + 1 inside the table: type 3 becomes row 2 with f = 1,
        // which lands on row 3.
        const int r = std::min ((int)std::floor (type), 2);
        const double f = type - r;
        // Skips column 10, the wow scale, so from field 10 on the fields sit one place before
        // their columns: c is field 10 but column 11.
        const int columns[13] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13 };
        for (int i = 0; i < 13; ++i)
        {
            const double a = kTypes[r][columns[i]], b = kTypes[r + 1][columns[i]];
            // Type 2.5 gives a time constant of 0.00005 x sqrt (0.5), about 35.4 microseconds. The
            // gains have to blend linearly, since some are zero or negative and have no usable
            // ratio.
            target[i] = kGeometricBlend[i] ? a * std::pow (b / a, f) : a + (b - a) * f;
        }
        // Drive 0 to 1 maps to -12 to +18 dB; 0.5 is +3 dB.
        target[13] = std::clamp (drive, 0.0, 1.0) * 30.0 - 12.0;
        target[14] = 0.0; // no wow
        target[15] = 1.0;
        if (noRamp)
        {
            std::copy (target, target + kFields, current);
            design();
        }
        else
            gliding = true;
    }

    // width * d cancels against the normalisation, leaving sqrt (1 + (0.35 * width * d)^2) but for
    // the float rounding of the two factors.
    double makeup() const { return double (normalisation) * double (fieldDrive) * width; }

    void process (std::vector<std::vector<float>>& signal)
    {
        for (size_t j = 0; j < signal[0].size(); ++j)
        {
            // The glide steps once per sample, before any channel is processed, so all channels
            // see the same coefficients.
            if (gliding)
                glide();
            for (size_t c = 0; c < channels.size(); ++c)
                signal[c][j] = sample (channels[c], signal[c][j]);
            // The channels share one write position, so it moves only after each of them has
            // written and read.
            writeIndex = (writeIndex + 1) % (base + 1);
        }
    }

private:
    // Everything that remembers the signal is kept per channel; the coefficients and the glide
    // belong to the machine.
    struct Channel
    {
        std::vector<float> tape;
        double h = 0.0, m = 0.0;
        State1 lp140, pre, de, shelf, lp110, hp5;
        State2 hp, bump1, bump2, gap;
    };

    static bool same (double a, double b) { return ! (a < b) && ! (a > b); }

    void glide()
    {
        // Each sample covers this fraction of the remaining distance, about 0.000417 at 96 kHz,
        // for a time constant of 25 ms.
        const double g = 1.0 - std::exp (-1.0 / (0.025 * kRate));
        bool moving = false;
        for (int i = 0; i < kFields; ++i)
        {
            double& v = current[i];
            if (same (v, target[i]))
                continue;
            if (kGeometricGlide[i])
            {
                // Moves log (v) by the fraction g of its distance, so v and its target must both
                // be positive.
                v *= std::pow (target[i] / v, g);
                // The approach is exponential and would take very long to arrive by itself.
                // Landing exactly on the target is what lets same() end the glide: 15 dB of drive
                // needs 25 ms x ln (15 / 0.0001), about 298 ms.
                if (std::abs (std::log (v / target[i])) <= kSnap[i])
                    v = target[i];
            }
            else
            {
                v += (target[i] - v) * g;
                if (std::abs (v - target[i]) <= kSnap[i])
                    v = target[i];
            }
            moving |= ! same (v, target[i]);
        }
        gliding = moving;
        // Also runs on the step that ends the glide, so the coefficients that remain are those of
        // the exact targets.
        design();
    }

    void design()
    {
        const double fs = kRate;
        const double tau = current[0], level = current[1], c = current[10], driveDb = current[13];
        const double u = std::pow (10.0, (level - 18.0) / 20.0);
        const double v = std::pow (10.0, driveDb / 20.0);
        const double xs[8] = { 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.9, 0.95 };
        const double ys[8] = { 1.0, 1.15, 1.25, 1.335, 1.42, 1.46, 1.46, 1.43 };
        // Linear interpolation in the table, held at the end values outside it. For c = 0.62 the
        // result is 1.15 + 0.10 x 0.02 / 0.05 = 1.19.
        double a = c <= xs[0] ? ys[0] : ys[7];
        for (int i = 1; i < 8 && c > xs[0]; ++i)
            if (c <= xs[i])
            {
                a = ys[i - 1] + (ys[i] - ys[i - 1]) * (c - xs[i - 1]) / (xs[i] - xs[i - 1]);
                break;
            }
        width = 0.338 * c - 0.0019;
        const double d = a * v / u;
        // The three gains are rounded to float here, so sample() and makeup() both work with the
        // rounded values, while the filters stay in double.
        fieldDrive = (float)d;
        inputGain = (float)(std::pow (v, 0.6) / (std::pow (10.0, 0.3) * u));
        normalisation = (float)(std::sqrt (1.0 + (0.35 * width * d) * (0.35 * width * d)) / (width * d));
        hysteresisC = c;

        // Bilinear transform of (1 + s tau) / (1 + s tau / 10): unity gain at DC, rising to 10 at
        // half the sample rate. The de-emphasis is its exact inverse, so the pair cancels except
        // for what the stages between them do.
        const double p = 2.0 * fs * tau, q = p / 10.0;
        pre = { (1 + p) / (1 + q), (1 - p) / (1 + q), (1 - q) / (1 + q) };
        de = { (1 + q) / (1 + p), (1 - q) / (1 + p), (1 - p) / (1 + p) };
        hp = cookbook (1, current[5], 0.707, 0.0, fs);
        bump1 = cookbook (2, current[2], current[4], current[3], fs);
        bump2 = cookbook (2, current[6], 1.4, current[7], fs);
        // At 96 kHz the 7000 Hz wins over 43200. It has to equal the value the test passes to
        // setLowPassOverride().
        gap = cookbook (0, std::min (0.45 * fs, 7000.0), 0.55, 0.0, fs);
        const double g = std::pow (10.0, current[12] / 20.0);
        // A high shelf with unity gain at DC and g at the top. The factor sqrt (g) centres the
        // transition, so half the gain in dB is reached at the shelf frequency: 3.25 of 6.5 dB at
        // 9 kHz for type 3. With 0 dB the filter passes its input unchanged.
        const double t = 2.0 * fs * std::tan (kPi * std::min (current[11], 0.49 * fs) / fs) * std::sqrt (g);
        shelf = { (2 * fs * g + t) / (t + 2 * fs), (t - 2 * fs * g) / (t + 2 * fs), (t - 2 * fs) / (t + 2 * fs) };
        auto onePole = [fs] (double timeConstant)
        {
            const double pp = 2.0 * fs * timeConstant;
            return Coefficients1 { 1.0 / (1.0 + pp), 1.0 / (1.0 + pp), (1.0 - pp) / (1.0 + pp) };
        };
        // The time constants are 1 / (2 pi f) for 110 and 140 Hz.
        lp110 = onePole (0.0014468631190172304);
        lp140 = onePole (0.0011368210220849668);
        const double tt = 2.0 * fs + 2.0 * kPi * 5.0;
        // b1 = -b0 puts a zero exactly at DC, so a constant left by the hysteresis or by the
        // playback bias dies away.
        hp5 = { 2.0 * fs / tt, -2.0 * fs / tt, (2.0 * kPi * 5.0 - 2.0 * fs) / tt };
    }

    // Rate of change of the magnetisation m at field h. The slope against the field is worked out
    // first and then multiplied by hRate, so a field at rest leaves m where it is.
    double slope (double h, double hRate, double m) const
    {
        const double ms = 15.9, k = 1.23, alpha = 0.0016, c = hysteresisC;
        const double q = h + alpha * m;
        double l, dl;
        // Near zero coth (q) and 1 / q are both huge and nearly equal, and their difference would
        // lose its digits; the first series term, q / 3, replaces it.
        if (std::abs (q) < 0.0001)
        {
            l = q / 3.0;
            dl = 1.0 / 3.0;
        }
        else
        {
            const double coth = 1.0 / std::tanh (q);
            l = coth - 1.0 / q;
            dl = 1.0 / (q * q) - coth * coth + 1.0;
        }
        const double delta = hRate >= 0.0 ? 1.0 : -1.0;
        const double dm = ms * l - m;
        double den = (1.0 - c) * delta * k - alpha * dm;
        // Keeps the sign while holding the divisor away from zero.
        if (std::abs (den) < 0.000001)
            den = den < 0.0 ? -0.000001 : 0.000001;
        // The term in dm counts only while dm points the way the field is moving; otherwise just
        // the part weighted by c remains.
        return (ms * dl * c + (1.0 - c) * (dm * delta > 0.0 ? 1.0 : 0.0) * dm / den) / (1.0 - alpha * c * ms * dl) *
               hRate;
    }

    float sample (Channel& ch, float input)
    {
        ch.tape[(size_t)writeIndex] = input;
        const float x = ch.tape[(size_t)((writeIndex + 1) % (base + 1))]; // base samples back
        const double dry = x;

        // Record saturation and pre-emphasis.
        const double g = double (x) * inputGain;
        const double lows = ch.lp140.run (lp140, g);
        // tanh (lows) - lows bends the part below 140 Hz a first time before the main curve.
        // Subtracting tanh (0.0042), where 0.0042 = 0.7 x 0.006, takes out the bias offset, and
        // the divisor is the slope at the bias. Small signals therefore pass at unity gain, and
        // inputGain, divided out again, only sets how hard the curve is driven.
        const double r = (std::tanh (0.7 * (g + std::tanh (lows) - lows + 0.006)) - std::tanh (0.0042)) /
                         (0.7 * (1.0 - std::tanh (0.0042) * std::tanh (0.0042))) / inputGain;
        const double e = ch.pre.run (pre, r);

        // Hysteresis.
        const double h = 12.0 * std::tanh (double (float (e) * fieldDrive) / 12.0);
        const double step = h - ch.h;
        // A field step of 0.7 takes two substeps and anything above 1.8 takes four; the lower
        // limit of 1 covers a step of zero, which would otherwise divide by zero below.
        const int substeps = std::clamp ((int)std::ceil (std::abs (step) / 0.6), 1, 4);
        const double dt = 1.0 / (kRate * substeps);
        // The field is taken as a straight line between two samples, so its rate is the same in
        // every substep.
        const double hRate = kRate * step;
        for (int i = 0; i < substeps; ++i)
        {
            // Midpoint method: k1 only carries m to the middle of the substep, and the slope found
            // there, k2, makes the whole step.
            const double k1 = slope (ch.h + i * step / substeps, hRate, ch.m);
            const double k2 = slope (ch.h + (i + 0.5) * step / substeps, hRate, ch.m + 0.5 * dt * k1);
            ch.m += dt * k2;
        }
        ch.m = std::clamp (ch.m, -15.9, 15.9);
        // Clamping catches infinities but lets a NaN through, as comparisons with NaN are false.
        // Without this test one would stay in m for good.
        if (! std::isfinite (ch.m))
            ch.m = 0.0;
        ch.h = h;
        double z = double (float (ch.m / 15.9) * normalisation);

        // Playback equalisation, saturation and the 5 Hz high-pass.
        z = ch.de.run (de, z);
        z = ch.hp.run (hp, z);
        z = ch.bump1.run (bump1, z);
        z = ch.bump2.run (bump2, z);
        z = ch.gap.run (gap, z);
        z = ch.shelf.run (shelf, z);
        const double l = ch.lp110.run (lp110, z);
        // The same form as the record stage: 0.004 = 0.4 x 0.01 is the bias to subtract, and the
        // lows below 110 Hz are bent first.
        const double bent = (std::tanh (0.4 * (std::tanh (0.9 * l) / 0.9 - l + z + 0.01)) - std::tanh (0.004)) /
                            (0.4 * (1.0 - std::tanh (0.004) * std::tanh (0.004)));
        const double out = ch.hp5.run (hp5, bent);
        // dry comes from the same delayed sample, so the two sides of the mix are aligned in time;
        // with the amount at 1 only the processed signal remains.
        return float (dry + current[15] * (out - dry));
    }

    std::vector<Channel> channels;
    int base = 0;
    int writeIndex = 0;
    double current[kFields] {};
    double target[kFields] {};
    bool gliding = false;
    double width = 0.0, hysteresisC = 0.0;
    float fieldDrive = 1.0f, inputGain = 1.0f, normalisation = 1.0f;
    Coefficients1 pre {}, de {}, shelf {}, lp110 {}, lp140 {}, hp5 {};
    Coefficients2 hp {}, bump1 {}, bump2 {}, gap {};
};

// A chord with a slow swell and a little noise at about -6 dBFS peak,
// different on each side: it drives the hysteresis through 1 to 4 substeps.
std::vector<std::vector<float>> testSignal (int numChannels, int length)
{
    std::vector<std::vector<float>> signal ((size_t)numChannels, std::vector<float> ((size_t)length));
    // One generator runs on through all channels, so the second gets different noise as well as
    // tones 0.3 % higher.
    unsigned state = 99u;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double t = i / kRate;
            double x = 0.0;
            for (double f : { 82.4, 196.0, 311.1, 740.0, 2500.0 })
                x += std::sin (2.0 * kPi * f * (1.0 + 0.003 * c) * t) / (1.0 + f / 400.0);
            state = state * 1664525u + 1013904223u;
            const double noise = (state >> 8) / double (1u << 24) - 0.5;
            signal[(size_t)c][(size_t)i] = float ((0.2 + 0.15 * std::sin (2.0 * kPi * 3.0 * t)) * x + 0.02 * noise);
        }
    return signal;
}

struct ReferenceCase
{
    const char* name;
    int channels;
    float tapeType;
    float drive;
    // When these equal the starting values, the reference's glide finds every field on target and
    // ends after one sample.
    float laterTapeType; // the glide's targets, set a third of the way in
    float laterDrive;
};

// Each case in the baseline build and in the AVX2/FMA one, whose fused
// multiply-adds round differently.
class TapeMachineReference : public ::testing::TestWithParam<std::tuple<ReferenceCase, bool>>
{
};

// Within 1e-6 of full scale at every sample, both channels, throughout the
// glides; the makeup the engine divides by must agree as well.
TEST_P (TapeMachineReference, MatchesThePlainTranscriptionOfItsFormulas)
{
    const auto& [param, wide] = GetParam();
    if (wide && ! instructions::processorRunsWideBuild())
        GTEST_SKIP() << "this processor does not run the AVX2/FMA build";
    const int length = (int)(0.6 * kRate);
    // 57600 / 3 = 19200, rounded down to a block start because the loop tests for the change only
    // there. The remaining 0.4 s lets the drive glide of 298 ms finish.
    const int changeAt = (length / 3) / kBlock * kBlock;

    TapeMachine machine;
    EngineSpec spec { kRate, kBlock };
    spec.wideBuild = wide;
    machine.prepare (spec);
    machine.setLowPassOverride (7000.0);
    // Wow 0 and amount 1 match the values ReferenceTape::set() fixes for its last two fields.
    machine.setParameters (param.tapeType, param.drive, 0.0f, 1.0f, true);
    ReferenceTape reference (param.channels);
    reference.set (param.tapeType, param.drive, true);
    EXPECT_NEAR (machine.getMakeupProduct(), reference.makeup(), 1e-6 * reference.makeup());

    auto fast = testSignal (param.channels, length);
    auto slow = fast;
    // Each pass hands over a full block, so length must be a multiple of kBlock: 57600 is 900
    // blocks.
    for (int start = 0; start < length; start += kBlock)
    {
        if (start == changeAt)
        {
            machine.setParameters (param.laterTapeType, param.laterDrive, 0.0f, 1.0f, false);
            reference.set (param.laterTapeType, param.laterDrive, false);
        }
        // In mono both pointers lead to the only channel, and the channel count tells the machine
        // to use one.
        float* pointers[2] = { fast[0].data() + start, fast.back().data() + start };
        machine.process (pointers, param.channels, kBlock, 1.0f, 1.0f);

        std::vector<std::vector<float>> block;
        for (auto& channel : slow)
            block.emplace_back (channel.begin() + start, channel.begin() + start + kBlock);
        reference.process (block);
        for (size_t c = 0; c < slow.size(); ++c)
            std::copy (block[c].begin(), block[c].end(), slow[c].begin() + start);
    }
    // By now the drive has settled, so this checks the makeup at the later settings.
    EXPECT_NEAR (machine.getMakeupProduct(), reference.makeup(), 1e-6 * reference.makeup());

    for (int c = 0; c < param.channels; ++c)
    {
        // Keeping only the largest difference gives one message per channel, with the place to
        // look.
        double worst = 0.0;
        int worstAt = 0;
        for (int i = 0; i < length; ++i)
        {
            const double difference = std::abs (double (fast[(size_t)c][(size_t)i]) - slow[(size_t)c][(size_t)i]);
            if (difference > worst)
            {
                worst = difference;
                worstAt = i;
            }
        }
        EXPECT_LT (worst, 1e-6) << "channel " << c << " at sample " << worstAt;
    }
}

// Seven cases in two builds make 14 tests, named like Type0MonoWide. The first four hold one tape
// type each, and the last three glide the drive, the type and both.
INSTANTIATE_TEST_SUITE_P (
    TapeTypesDrivesAndGlides,
    TapeMachineReference,
    ::testing::Combine (::testing::Values (ReferenceCase { "Type0Mono", 1, 0.0f, 0.3f, 0.0f, 0.3f },
                                           ReferenceCase { "Type1Stereo", 2, 1.0f, 0.5f, 1.0f, 0.5f },
                                           ReferenceCase { "Type2Stereo", 2, 2.0f, 0.2f, 2.0f, 0.2f },
                                           ReferenceCase { "Type3Mono", 1, 3.0f, 0.5f, 3.0f, 0.5f },
                                           ReferenceCase { "DriveGlideStereo", 2, 1.0f, 0.0f, 1.0f, 0.5f },
                                           ReferenceCase { "TapeTypeGlideStereo", 2, 0.5f, 0.4f, 2.5f, 0.4f },
                                           ReferenceCase { "BothGlideMono", 1, 3.0f, 0.5f, 1.0f, 0.1f }),
                        ::testing::Bool()),
    [] (const auto& testInfo)
    { return std::string (std::get<0> (testInfo.param).name) + (std::get<1> (testInfo.param) ? "Wide" : "Baseline"); });
} // namespace
} // namespace larchmere

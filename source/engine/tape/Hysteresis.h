#pragma once

// The magnetic heart of the tape: a Jiles-Atherton hysteresis (with the shape
// parameter folded into the field), integrated per sample with midpoint
// Runge-Kutta steps whose count, 1 to 4, follows the field's slope so that
// quiet material costs least. The field is soft-limited to +-12. Both
// channels step together in the lanes of one SIMD register; a channel that
// needs fewer substeps keeps its magnetisation while the other finishes. A
// non-finite magnetisation is replaced by 0, so the model recovers by itself.

#include "engine/shared/InstructionSet.h"
#include "engine/shared/Lanes.h"

namespace larchmere
{
struct EngineSpec;
namespace langevin
{
struct Ratio;
}

class Hysteresis
{
public:
    static constexpr int kLanes = 2;

    // One step per sample at the rate it is prepared for, the model's.
    void prepare (const EngineSpec& spec) noexcept;

    // Forgets the magnetisation and the last field.
    void reset() noexcept;

    // c: the reversible fraction; drive scales the field in; the output is
    // the magnetisation over Ms times outputNormalisation.
    void setParameters (double c, float drive, float outputNormalisation) noexcept;

    // count samples of both lanes, in place: sample i's lanes side by side
    // in samples[i].
    void process (double (*samples)[kLanes], int count) noexcept;

    // The same, handing each sample to after (i, samples[i]) as soon as it is
    // out: work on the output that waits for nothing else then runs in the
    // slots the chain from one magnetisation to the next leaves idle. after
    // runs as a copy in the loop's locals, copied back at the end. Built for
    // the After types Hysteresis.cpp lists.
    template <typename After>
    void process (double (*samples)[kLanes], int count, After& after) noexcept;

    static constexpr double kSaturation = 15.9; // Ms
    static constexpr double kPinning = 1.23;    // k
    static constexpr double kCoupling = 0.0016; // alpha
    static constexpr double kFieldLimit = 12.0;
    static constexpr int kMaxSubsteps = 4;

private:
    // The fields (the soft-limited, driven input) of up to kRun samples and
    // their e^(2H), worked out ahead of the steps.
    static constexpr int kRun = 64;
    struct Fields
    {
        alignas (32) double field[kRun + 1][kLanes];
        alignas (32) double exponential[kRun + 1][kLanes];
    };
    LARCHMERE_KERNEL inline void
    prepareFields (const double (*samples)[kLanes], int count, Fields& fields) const noexcept;

    // One sample of both lanes at its field from magnetisation m and the
    // last field and its e^(2H), which it moves on; inline, so the run keeps
    // them in registers.
    LARCHMERE_KERNEL inline void step (double (&lanes)[kLanes],
                                       fastmath::Double2 field,
                                       fastmath::Double2 fieldExp,
                                       fastmath::Double2& m,
                                       fastmath::Double2& lastField,
                                       fastmath::Double2& lastFieldExp) const noexcept;

    LARCHMERE_KERNEL inline fastmath::Double2 midpointStep (fastmath::Double2 from,
                                                            fastmath::Double2 fromExp,
                                                            fastmath::Double2 middle,
                                                            fastmath::Double2 middleExp,
                                                            fastmath::Double2 fieldRate,
                                                            fastmath::Double2 dt,
                                                            fastmath::Double2 m) const noexcept;

    LARCHMERE_KERNEL inline fastmath::Double2 magnetisationStep (fastmath::Double2 field,
                                                                 fastmath::Double2 fieldExp,
                                                                 fastmath::Double2 rateStep,
                                                                 fastmath::Double2 magnetisation,
                                                                 fastmath::Double2 start) const noexcept;

    LARCHMERE_KERNEL inline fastmath::Double2 ratioStep (const langevin::Ratio& anhysteretic,
                                                         fastmath::Double2 rateStep,
                                                         fastmath::Double2 magnetisation,
                                                         fastmath::Double2 start) const noexcept;

    LARCHMERE_KERNEL inline fastmath::Double2 exponentialFormStep (fastmath::Double2 q,
                                                                   fastmath::Double2 e,
                                                                   fastmath::Double2 rateStep,
                                                                   fastmath::Double2 magnetisation,
                                                                   fastmath::Double2 start) const noexcept;

    bool wideBuild = false;
    double stepRate = 96000.0;
    double substepDuration[kMaxSubsteps + 1] = {}; // 1 / (step rate x substeps), by substep count
    // The slope's products of the reversible fraction c, formed once per
    // setting instead of once per sample.
    static constexpr double kDefaultC = 0.6;
    double pinning = (1.0 - kDefaultC) * kPinning;         // (1 - c) k
    double irreversible = 1.0 - kDefaultC;                 // 1 - c
    double reversible = kSaturation * kDefaultC;           // Ms c
    double coupling = kCoupling * kDefaultC * kSaturation; // alpha c Ms
    float drive = 1.0f;
    float outputNormalisation = 1.0f;
    double previousField[kLanes] = {};
    double previousFieldExp[kLanes] = { 1.0, 1.0 }; // e^(2 previousField)
    double magnetisation[kLanes] = {};
};
} // namespace larchmere

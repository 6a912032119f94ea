#pragma once

#include "engine/shared/InstructionSet.h"

namespace larchmere
{
// What every engine unit is prepared for: the rate it runs at, the most
// samples one call hands it and how many channels it serves. prepare (spec)
// is the only call that may allocate; after it, reset() forgets the audio a
// unit holds but keeps its settings, and rewind() (where a unit has one) also
// puts its running positions back to the start (modulator phases, random
// sequences, writers, glides), so it then sounds exactly as when freshly
// prepared. A unit that holds no audio has no reset(), one without running
// positions no rewind().
//
// The pieces sized in samples rather than by a rate (a RingBuffer and the
// AllpassDiffuser that is one) take their length in prepare instead.
struct EngineSpec
{
    double sampleRate = 48000.0;
    int maximumBlock = 32;
    int numChannels = 2;
    // Whether the hot loops run their AVX2/FMA build (see InstructionSet.h).
    bool wideBuild = instructions::processorRunsWideBuild();

    // The same stream at twice the rate, as the tape machine between the
    // up- and downsampler sees it.
    EngineSpec oversampled() const noexcept { return { 2.0 * sampleRate, 2 * maximumBlock, numChannels, wideBuild }; }
};
} // namespace larchmere

#pragma once

namespace larchmere
{
// What every engine unit is prepared for: the rate it runs at, the most
// samples one call hands it and how many channels it serves. prepare (spec)
// is the only call that may allocate; after it, reset() forgets the audio a
// unit holds but keeps its settings, and rewind() (where a unit has one) also
// puts its running positions back to the start (modulator phases, random
// sequences, writers), so it then sounds exactly as when freshly prepared.
struct EngineSpec
{
    double sampleRate = 48000.0;
    int maximumBlock = 32;
    int numChannels = 2;
};
} // namespace larchmere

/*
 * Holds the fixed list of parameter IDs with their fallback values and finds an ID's position in
 * it. That position is the key the processor shares: its constructor walks the table in order to
 * fill one array of value pointers and one of defaults, and later lookups by ID index those
 * arrays. Both sides agree because they go through the same table. Lookup compares strings, so the
 * processor resolves its pointers at prepare time and not per block.
 */
#include "processor/EngineParameterTable.h"

#include <cstring>

namespace larchmere
{
// The table is a compile-time constant, so the reference stays valid for the whole run and threads
// can read it without a lock. Change kNumEngineParameters together with the rows: a surplus row
// does not compile, but a missing one does and leaves a null id at the end, which strcmp must not
// be given. A fallback counts only where the parameter tree has no such ID; otherwise the tree's
// own value and default are used.
const std::array<EngineParameter, kNumEngineParameters>& engineParameterTable()
{
    // The tremolo, reverb and modulation IDs belong to the family's other
    // editions; their switches read 0 here, so those sections stay off.
    static constexpr std::array<EngineParameter, kNumEngineParameters> table { {
        { "tremoloOn", 0.0f },       { "tremoloSpeed", 0.0f },    { "tremoloNote", 0.0f },
        { "tremoloSync", 0.0f },     { "tremoloDepth", 0.0f },    { "delayOn", 0.0f },
        { "delayTime", 0.0f },       { "delayNote", 0.0f },       { "delaySync", 0.0f },
        { "delayFeedback", 0.0f },   { "delayWowFlutter", 0.0f }, { "delaySaturation", 0.0f },
        { "delayTone", 0.0f },       { "delayMix", 0.0f },        { "delayWidth", 0.0f },
        { "delayMode", 0.0f },       { "delayLowCut", 0.0f },     { "delayHighCut", 0.0f },
        { "reverbOn", 0.0f },        { "reverbDwell", 0.0f },     { "reverbDecay", 0.0f },
        { "reverbTone", 0.0f },      { "reverbMix", 0.0f },       { "reverbDrip", 0.0f },
        { "reverbType", 0.0f },      { "platePreDelay", 0.0f },   { "hallDecay", 0.0f },
        { "springLowCut", 0.0f },    { "plateLowCut", 0.0f },     { "hallLowCut", 0.0f },
        { "roomLowCut", 0.0f },      { "roomDecay", 0.0f },       { "roomSize", 0.0f },
        { "reverbHighCut", 0.0f },   { "outputGain", 0.0f },      { "masterBypass", 0.0f },
        { "tremoloShape", 0.0f },    { "tremoloStereo", 0.0f },   { "tremoloCrossover", 900.0f },
        { "tremoloBalance", 0.0f },  { "tremoloDrive", 0.0f },    { "delayHeads", 0.0f },
        { "delayDuck", 0.0f },       { "reverbDuck", 0.0f },      { "reverbMod", 0.0f },
        { "reverbModSpeed", 50.0f }, { "reverbWidth", 100.0f },   { "reverbDensity", 7.0f },
        { "springPreDelay", 0.0f },  { "modOn", 0.0f },           { "modMode", 0.0f },
        { "modRate", 1.0f },         { "vibratoRate", 1.0f },     { "chorusRate", 1.0f },
        { "flangerRate", 1.0f },     { "modTremoloRate", 1.0f },  { "vibratoDepth", 0.0f },
        { "chorusDepth", 0.0f },     { "flangerDepth", 0.0f },    { "vibratoLag", 0.0f },
        { "vibratoShape", 0.0f },    { "chorusShape", 0.0f },     { "flangerShape", 0.0f },
        { "rotaryRate", 1.0f },      { "filterRate", 1.0f },      { "rotaryCrossover", 800.0f },
        { "rotaryBalance", 0.0f },   { "rotaryRamp", 5.0f },      { "rotaryMix", 0.0f },
        { "filterFreq", 130.0f },    { "filterDepth", 0.0f },     { "filterResonance", 0.0f },
        { "filterType", 0.0f },      { "filterShape", 0.0f },     { "filterMix", 0.0f },
        { "filterSense", 5.0f },     { "modNote", 0.0f },         { "modSync", 0.0f },
        { "modDepth", 0.0f },        { "modLag", 0.0f },          { "modManual", 0.0f },
        { "modFeedback", 0.0f },     { "modShape", 0.0f },        { "modWidth", 0.0f },
        { "vibeBlend", 0.0f },       { "vibratoBlend", 0.0f },    { "chorusMix", 0.0f },
        { "flangerMix", 0.0f },      { "modDrive", 0.0f },        { "chorusVoices", 0.0f },
        { "modLowCut", 20.0f },      { "modHighCut", 20000.0f },  { "modTone", 5.0f },
        { "tremoloMix", 0.0f },
    } };
    return table;
}

// Scans from the front for an exact, case-sensitive match, so "delayOn" gives 5. The id must be a
// non-null, terminated string.
int engineParameterIndex (const char* id)
{
    const auto& table = engineParameterTable();
    for (int i = 0; i < kNumEngineParameters; ++i)
        if (std::strcmp (table[size_t (i)].id, id) == 0)
            return i;
    // engineParameter turns this into a null pointer, while audioParameter asserts on it, so IDs
    // passed there must have a row.
    return -1;
}
} // namespace larchmere

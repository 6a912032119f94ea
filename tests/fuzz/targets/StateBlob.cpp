// The plug-in state a host hands back from a project file: any bytes at all
// must leave every parameter in range, and the state saved afterwards must
// restore to exactly itself.

#include "fuzz/targets/FuzzSupport.h"

#include "state/ParameterIds.h"

namespace
{
using larchmere::fuzz::FuzzPlugin;
using larchmere::fuzz::require;

std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

std::string savedState()
{
    juce::MemoryBlock block;
    FuzzPlugin::get().processor.getStateInformation (block);
    return bytesOf (block);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > size_t (std::numeric_limits<int>::max()))
        return 0;
    auto& plugin = FuzzPlugin::get();
    plugin.resetToDefaults();

    plugin.processor.setStateInformation (data, int (size));
    plugin.requireParametersInRange();

    const auto first = savedState();
    plugin.processor.setStateInformation (first.data(), int (first.size()));
    require (savedState() == first, "a saved state restores to itself");
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    auto& plugin = FuzzPlugin::get();
    auto& presets = plugin.processor.presetManager;
    std::vector<std::string> seeds;

    plugin.resetToDefaults();
    seeds.push_back (savedState());

    presets.applyFactory (4);
    seeds.push_back (savedState());

    auto* feedback = plugin.processor.parameters.getParameter (larchmere::ParameterIds::delayFeedback);
    feedback->setValueNotifyingHost (feedback->convertTo0to1 (81.0f));
    presets.getCurrentPreset().setLocked (larchmere::ParameterIds::delayMix, true);
    presets.getCurrentPreset().setLocked (larchmere::ParameterIds::delayTone, true);
    seeds.push_back (savedState());

    // An old state: version 11 with the ducking on its earlier scale.
    seeds.push_back (bytesOf (juce::MemoryBlock (
        []
        {
            juce::MemoryBlock block;
            juce::XmlElement xml ("Parameters");
            xml.setAttribute ("stateVersion", 11);
            auto* duck = xml.createNewChildElement ("PARAM");
            duck->setAttribute ("id", "delayDuck");
            duck->setAttribute ("value", 50);
            juce::AudioProcessor::copyXmlToBinary (xml, block);
            return block;
        }())));
    plugin.resetToDefaults();
    return seeds;
}

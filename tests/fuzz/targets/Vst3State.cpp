// Whole component states as a host hands them to the built VST3: through the
// framework's VST3 hosting into the wrapper's setState, which reads the
// wrapper's own data from the end of the state (a 64-bit size and
// "JUCEPrivateData") before our code sees a byte. Any bytes must leave every
// parameter the host sees inside its range, and the project saved afterwards
// must restore to exactly itself.

#include "fuzz/targets/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
using larchmere::fuzz::require;

std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

// One instance of the built VST3 for the whole run, loaded with a scratch
// folder as HOME so that it never meets the user's settings or presets.
// Like FuzzPlugin, it lives until the process ends.
class HostedPlugin
{
public:
    static HostedPlugin& get()
    {
        static auto* instance = new HostedPlugin();
        return *instance;
    }

    // A host's project holds the component state base64-encoded in XML of
    // its own; the framework's hosting decodes it and hands it to setState.
    static std::string projectAround (const void* componentState, size_t size)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")
            ->addTextElement (juce::MemoryBlock (componentState, size).toBase64Encoding());
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return bytesOf (block);
    }

    void restore (const std::string& project) { plugin->setStateInformation (project.data(), int (project.size())); }

    std::string save()
    {
        juce::MemoryBlock block;
        plugin->getStateInformation (block);
        return bytesOf (block);
    }

    // The component state inside a project this host saved.
    static std::string componentStateInside (const std::string& project)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (project.data(), int (project.size()));
        juce::MemoryBlock component;
        if (xml != nullptr && xml->getChildByName ("IComponent") != nullptr)
            component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        return bytesOf (component);
    }

    void requireParametersInRange() const
    {
        for (auto* parameter : plugin->getParameters())
        {
            const auto value = parameter->getValue();
            require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "hosted parameter inside its range");
        }
    }

    const bool homeIsScratch = larchmere::fuzz::useScratchHome();
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::string defaults;

private:
    HostedPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, LARCHMERE_VST3_BUNDLE);
        require (! types.isEmpty(), "the built VST3 is found");
        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        require (plugin != nullptr, "the built VST3 loads");
        defaults = save();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& hosted = HostedPlugin::get();
    hosted.restore (hosted.defaults);

    hosted.restore (HostedPlugin::projectAround (data, size));
    hosted.requireParametersInRange();

    const auto first = hosted.save();
    hosted.restore (first);
    require (hosted.save() == first, "a saved project restores to itself");
    return 0;
}

// The component states this plug-in saves (defaults, a factory preset); the
// first with the wrapper's size lying (larger than the state, and wrapping to
// past its end); and states whose PARAM carries base64: attributes the
// framework's ValueTree reader would decode (a negative size, 2 GiB with no
// digits, a binary "value" in front of the real one).
std::vector<std::string> larchmereFuzzSeeds()
{
    auto& hosted = HostedPlugin::get();
    std::vector<std::string> seeds;
    hosted.restore (hosted.defaults);
    seeds.push_back (HostedPlugin::componentStateInside (hosted.save()));
    hosted.plugin->setCurrentProgram (4);
    seeds.push_back (HostedPlugin::componentStateInside (hosted.save()));
    hosted.restore (hosted.defaults);

    constexpr size_t kTailBytes = 15 + 8; // "JUCEPrivateData" and its size
    for (const auto lie : { juce::uint64 (1) << 20, ~juce::uint64 (0x0f0e) })
    {
        auto state = seeds.front();
        const auto stored = juce::ByteOrder::swapIfBigEndian (lie);
        if (state.size() > kTailBytes)
            std::memcpy (state.data() + state.size() - kTailBytes, &stored, sizeof (stored));
        seeds.push_back (state);
    }

    const std::pair<const char*, const char*> decodedAttributes[] = {
        { "base64:x", "-1.A" },
        { "base64:a", "2147483647." },
        { "base64:value", "1.AAAA" },
    };
    for (const auto& [name, text] : decodedAttributes)
    {
        juce::XmlElement xml ("Parameters");
        xml.setAttribute ("stateVersion", 13);
        auto* mix = xml.createNewChildElement ("PARAM");
        mix->setAttribute ("id", "delayMix");
        mix->setAttribute (name, text);
        mix->setAttribute ("value", 70);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        seeds.push_back (bytesOf (block));
    }
    return seeds;
}

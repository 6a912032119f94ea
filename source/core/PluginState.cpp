#include "core/PluginState.h"

namespace larchmere
{
std::unique_ptr<juce::XmlElement> createStateXml (juce::AudioProcessorValueTreeState& tree, int version)
{
    auto xml = tree.copyState().createXml();
    if (xml != nullptr)
        xml->setAttribute ("stateVersion", version);
    return xml;
}

void restoreStateXml (juce::AudioProcessorValueTreeState& tree,
                      int version,
                      const StateMigration& migrate,
                      juce::XmlElement xml)
{
    if (! xml.getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return;

    for (int step = xml.getIntAttribute ("stateVersion", 1); step < version; ++step)
        if (migrate)
            migrate (xml, step);

    xml.setAttribute ("stateVersion", version);
    tree.replaceState (juce::ValueTree::fromXml (xml));
}

void migrateState (juce::XmlElement&, int)
{
}
} // namespace larchmere

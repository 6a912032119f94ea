/*
 * Finds a direct child by its id and upgrades saved XML in place, one version at a time.
 */
#include "state/StateXml.h"

namespace larchmere
{
juce::XmlElement* StateXml::findChildWithId (juce::XmlElement& xml, const juce::String& id)
{
    for (auto* child : xml.getChildIterator())
        if (child->getStringAttribute (kIdAttribute) == id)
            return child;
    return nullptr;
}

void StateXml::migrate (juce::XmlElement& xml, int storedVersion, int newestVersion, const StateMigration& migration)
{
    if (! migration)
        return;
    // Stored 1 and newest 3 run steps 1 and 2; a stored version at or above the newest runs none.
    for (int step = storedVersion; step < newestVersion; ++step)
        migration (xml, step);
}
} // namespace larchmere

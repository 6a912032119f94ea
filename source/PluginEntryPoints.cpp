// The two functions through which the plug-in formats create our objects.
// They sit above every folder: the processor never includes the editor, so
// the one place that knows both is this file.

#include "editor/LarchmereEffectsAudioProcessorEditor.h"
#include "processor/LarchmereEffectsAudioProcessor.h"

juce::AudioProcessorEditor* LarchmereEffectsAudioProcessor::createEditor()
{
    return new LarchmereEffectsAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LarchmereEffectsAudioProcessor();
}

/*
 * Builds two plain-text listings by asking a processor for its presets and parameters. Both are
 * made row by row, with padding to line up the columns, and nothing is kept between calls.
 */
#include "Catalogue.h"

#include "ParameterAssignment.h"

namespace
{
// Padding never cuts, so a text longer than its width pushes the rest of the row to the right.
juce::String column (const juce::String& text, int width)
{
    return text.paddedRight (' ', width) + "  ";
}

// Choices and switches show the label with the plain value that stands for it; other parameters
// show the number first.
juce::String defaultText (juce::RangedAudioParameter& parameter)
{
    const auto normalised = parameter.getDefaultValue();
    const auto plain = parameter.convertFrom0to1 (normalised);
    const auto shown = parameter.getText (normalised, 0);
    if (dynamic_cast<juce::AudioParameterChoice*> (&parameter) != nullptr)
        return shown + " (" + juce::String (juce::roundToInt (plain)) + ")";
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        return plain >= 0.5f ? "on (1)" : "off (0)";
    // Two decimals with the spare zeros removed: 12.50 becomes 12.5 and 20.00 becomes 20. The test
    // for a point keeps a number without one from losing real zeros.
    auto number = juce::String (plain, 2);
    if (number.containsChar ('.'))
        number = number.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A display text such as "350 ms" already starts with 350, so only the number is printed.
    return shown.startsWith (number) ? number : number + " (" + shown + ")";
}
} // namespace

juce::String Catalogue::presets (const LarchmereEffectsAudioProcessor& processor)
{
    juce::String text;
    for (const auto& entry : processor.presetManager.getAllPresets())
    {
        // A two-wide index and two spaces match the four spaces below, which lines up the names.
        if (entry.isFactory())
            text << juce::String (entry.factoryIndex).paddedLeft (' ', 2) << "  " << entry.name << "\n";
        else
            text << "    " << entry.name << "  (" << entry.group << ": " << entry.file << ")\n";
    }
    return text;
}

juce::String Catalogue::parameters (LarchmereEffectsAudioProcessor& processor)
{
    constexpr int kIdWidth = 16;
    constexpr int kNameWidth = 20;
    constexpr int kRangeWidth = 50;
    constexpr int kDefaultWidth = 20;

    juce::String text = column ("ID", kIdWidth) + column ("Name", kNameWidth) + column ("Range", kRangeWidth) +
                        column ("Default", kDefaultWidth) + "Unit\n";
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            text << column (parameter->getParameterID(), kIdWidth) << column (parameter->getName (64), kNameWidth)
                 << column (ParameterAssignment::describeRange (*parameter), kRangeWidth)
                 << column (defaultText (*parameter), kDefaultWidth) << ParameterAssignment::unitOf (*parameter)
                 << "\n";
    return text.trimEnd() + "\n";
}

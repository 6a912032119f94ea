#pragma once

// The text the help panel scrolls: the mouse gestures under "SHORTCUTS",
// then one section per part of the faceplate, in two columns. Tips
// alternate between the columns so that the first tips read across the top;
// each section then goes to the shorter column, keeping the two about even
// whatever the editor hands in.

#include "presets/bar/PresetBar.h"

#include <variant>

namespace larchmere::presets
{
class PresetBar::HelpText : public juce::Component
{
public:
    // A heading, or a row (name and description) laid out for its column.
    struct Item
    {
        juce::Rectangle<float> area;
        std::variant<juce::String, juce::TextLayout> content;

        bool isHeading() const noexcept { return std::holds_alternative<juce::String> (content); }
    };

    static constexpr float kColumnGap = 36.0f;
    static constexpr float kHeadingHeight = 26.0f;
    static constexpr float kHeadingAdvance = 31.0f;
    static constexpr float kTipsGap = 18.0f;
    static constexpr float kSectionGap = 14.0f;
    static constexpr float kRowGap = 9.0f;
    static constexpr float kLineSpacing = 3.0f;

    HelpText (std::vector<Tip> tips, std::vector<HelpSection> sections, juce::Typeface::Ptr typeface);

    // Lays the text out for the width and returns the height it needs.
    int getHeightForWidth (int width);

    const std::vector<Item>& getItems() const noexcept { return items; }

    void paint (juce::Graphics& g) override;

private:
    struct Column
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    void addHeading (const juce::String& text, Column& column, float columnWidth);
    void addRow (const TextPair& row, Column& column, float columnWidth);

    const std::vector<Tip> tips;
    const std::vector<HelpSection> sections;
    const juce::Typeface::Ptr typeface;
    std::vector<Item> items;
};
} // namespace larchmere::presets

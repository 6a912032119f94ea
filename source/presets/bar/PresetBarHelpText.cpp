/*
 * Turns tips and help sections into positioned items for a given width, then draws them.
 * getHeightForWidth rebuilds the item list from scratch: addHeading and addRow append at a
 * column's position and move that column's y down. paint only walks the finished list, so it shows
 * nothing until getHeightForWidth has run, and the layout must be made again whenever the width
 * changes.
 */
#include "presets/bar/PresetBarHelpText.h"

#include <cmath>

namespace larchmere::presets
{
namespace
{
constexpr float kHeadingFontHeight = 14.0f;
constexpr float kHeadingKerning = 0.3f;
constexpr float kRowFontHeight = 15.5f;
constexpr float kNameKerning = 0.04f;
constexpr float kDescriptionKerning = 0.0f;
constexpr float kRuleHeight = 1.0f;

const juce::String kShortcutsHeading ("SHORTCUTS");
const juce::String kNameSeparator ("   ");
} // namespace

PresetBar::HelpText::HelpText (std::vector<Tip> helpTips,
                               std::vector<HelpSection> sectionsToShow,
                               juce::Typeface::Ptr faceplateTypeface)
    : tips (std::move (helpTips)), sections (std::move (sectionsToShow)), typeface (std::move (faceplateTypeface))
{
}

void PresetBar::HelpText::addHeading (const juce::String& text, Column& column, float columnWidth)
{
    // The box is 26 high but the column moves on by 31, which leaves 5 between the heading's rule
    // and the first row.
    items.push_back ({ { column.x, column.y, columnWidth, kHeadingHeight }, text });
    column.y += kHeadingAdvance;
}

void PresetBar::HelpText::addRow (const TextPair& row, Column& column, float columnWidth)
{
    juce::AttributedString text;
    text.append (row.first + kNameSeparator,
                 PresetBar::makeFont (typeface, kRowFontHeight, kNameKerning),
                 juce::Colour (Palette::accent));
    text.append (row.second,
                 PresetBar::makeFont (typeface, kRowFontHeight, kDescriptionKerning),
                 juce::Colour (Palette::barText));
    text.setJustification (juce::Justification::topLeft);
    text.setLineSpacing (kLineSpacing);
    text.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (text, columnWidth);

    // The layout leaves the first line's leading above it; the row starts
    // with the first line's ascent instead, so rows line up with headings.
    if (layout.getNumLines() > 0)
    {
        const auto top = layout.getLine (0).getLineBoundsY().getStart();
        for (int i = 0; i < layout.getNumLines(); ++i)
            layout.getLine (i).lineOrigin.y -= top;
    }

    // Taken before the layout is moved into the item, since the column still needs it afterwards.
    const auto height = layout.getHeight();
    items.push_back ({ { column.x, column.y, columnWidth, height }, std::move (layout) });
    column.y += height + kRowGap;
}

int PresetBar::HelpText::getHeightForWidth (int width)
{
    items.clear();
    // A width of 436 gives two columns of 200, the right one starting at 236; a width below the
    // gap gives 0, never a negative width.
    const auto columnWidth = juce::jmax (0.0f, (float (width) - kColumnGap) / 2.0f);
    Column left;
    Column right { columnWidth + kColumnGap, 0.0f };

    addHeading (kShortcutsHeading, left, columnWidth);
    // Only the left column has the heading, so the right one skips the same height and the first
    // two tips sit side by side.
    right.y = left.y;

    for (size_t i = 0; i < tips.size(); ++i)
        addRow (tips[i], i % 2 == 0 ? left : right, columnWidth);

    // Sections start level under the longer tips column: with left at 120 and right at 95, both
    // continue at 138.
    left.y = right.y = juce::jmax (left.y, right.y) + kTipsGap;

    for (const auto& section : sections)
    {
        // A tie goes left, so the first section is always placed there. The reference makes the
        // heading and rows below advance the chosen column itself.
        auto& column = right.y < left.y ? right : left;
        addHeading (section.title.toUpperCase(), column, columnWidth);
        for (const auto& row : section.rows)
            addRow (row, column, columnWidth);
        column.y += kSectionGap;
    }

    return juce::roundToInt (juce::jmax (left.y, right.y));
}

void PresetBar::HelpText::paint (juce::Graphics& g)
{
    const auto headingFont = PresetBar::makeFont (typeface, kHeadingFontHeight, kHeadingKerning);
    for (const auto& item : items)
    {
        if (const auto* heading = std::get_if<juce::String> (&item.content))
        {
            g.setFont (headingFont);
            g.setColour (juce::Colour (Palette::barLabel));
            g.drawText (*heading, item.area, juce::Justification::centredLeft, true);
            g.setColour (juce::Colour (Palette::barRule));
            // The rule fills the bottom 1 of the heading's own box.
            g.fillRect (item.area.withTop (item.area.getBottom() - kRuleHeight));
        }
        else
        {
            std::get<juce::TextLayout> (item.content).draw (g, item.area);
        }
    }
}
} // namespace larchmere::presets

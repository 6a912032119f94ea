#pragma once

// The plug-in's colours that more than one part draws with: the editor, the
// preset bar, the help panel and the artwork tool. Colours only one part uses
// stay beside the code that draws them.
//
// Colours of the faceplate live here, beside the bar, because folders are
// layers and the bar lies below the editor: the amber accent is drawn by the
// bar and by the faceplate (the value bubble's outline, the padlock), and the
// bar may include nothing of the editor, so that colour has to sit at the
// bar's level. The faceplate's other shared colours (the window's background,
// the printed ink the artwork tool prints with too) stay beside it, so that
// the plug-in's palette is read in one place rather than split over two
// layers.

#include <juce_core/juce_core.h>

namespace larchmere::Palette
{
// Behind the faceplate and the help panel's backdrop.
inline constexpr juce::uint32 windowBackground = 0xFF140D10;

// The amber of everything that can be clicked in the bar, the value bubble's
// outline and the MIX padlock under the pointer.
inline constexpr juce::uint32 accent = 0xFFEBA73A;

// The printed amber ink of the faceplate's legends.
inline constexpr juce::uint32 printedInk = 0xFFE8A83F;

// The preset bar and the help panel.
inline constexpr juce::uint32 barBackground = 0xFF0E0A0C;
inline constexpr juce::uint32 barNameBoxFill = 0xFF100B0D;
inline constexpr juce::uint32 barNameBoxOutline = 0xFF46341E;
inline constexpr juce::uint32 barRule = 0xFF3C2D1C;
inline constexpr juce::uint32 barLabel = 0xFF8C642D;
inline constexpr juce::uint32 barText = 0xFFECD6AA;
} // namespace larchmere::Palette

#pragma once

// The plug-in's colours that more than one part draws with: the editor, the
// preset bar, the help panel and the artwork tool's preview. Colours only
// one part uses stay beside the code that draws them.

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

// The IN button: its bezel, its face from top to bottom and its lamp from
// the centre out.
inline constexpr juce::uint32 inButtonBezel = 0xFFAEB4BD;
inline constexpr juce::uint32 inButtonFaceTop = 0xFF37486A;
inline constexpr juce::uint32 inButtonFaceBottom = 0xFF1C293F;
inline constexpr juce::uint32 inLampCentre = 0xFFDCF2FF;
inline constexpr juce::uint32 inLampMiddle = 0xFF4AA3FF;
inline constexpr juce::uint32 inLampEdge = 0xFF1B5FD0;

// The duck ring's resting circle.
inline constexpr juce::uint32 duckCircleHaze = 0x1F4A90E2;
inline constexpr juce::uint32 duckCircleLine = 0x994A90E2;
} // namespace larchmere::Palette

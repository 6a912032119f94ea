#pragma once

// Where a faceplate knob points and where its printed values sit. The
// pointer turns 135 degrees either side of straight up (angles clockwise from
// straight up), and a printed value belongs to the travel fraction its box
// lies towards. The knob, the duck ring and the artwork generator that
// prints the scales all take these from here.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace larchmere::KnobScale
{
inline constexpr float kTravelDegrees = 135.0f; // either side of straight up

// The pointer's angle, in degrees, at a travel fraction (0 to 1).
inline float degreesAt (float fraction)
{
    return fraction * 2.0f * kTravelDegrees - kTravelDegrees;
}

// The travel fraction towards `point` seen from the knob's `centre`, clamped
// to the travel.
inline float fractionTowards (juce::Point<float> centre, juce::Point<float> point)
{
    const auto offset = point - centre;
    const auto angle = juce::radiansToDegrees (std::atan2 (offset.x, -offset.y));
    return juce::jlimit (0.0f, 1.0f, (angle + kTravelDegrees) / (2.0f * kTravelDegrees));
}

// How far a point lies from a printed value's box: 0 inside it.
inline float distanceToBox (juce::Point<float> point, juce::Rectangle<float> box)
{
    const auto dx = juce::jmax (box.getX() - point.x, 0.0f, point.x - box.getRight());
    const auto dy = juce::jmax (box.getY() - point.y, 0.0f, point.y - box.getBottom());
    return std::hypot (dx, dy);
}
} // namespace larchmere::KnobScale

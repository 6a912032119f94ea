/*
 * Smooths the reported ducking depth once per timer tick and draws it as a ring round a knob found
 * in the layout. The constructor looks up the knob and its parameter, and both must exist before
 * anything moves or is drawn. update() advances the shared displayed depth and says whether to
 * repaint; paint() only reads that depth, so it can run any number of times between ticks.
 */
#include "editor/DuckDisplay.h"

#include "editor/KnobScale.h"
#include "state/ParameterIds.h"

#include <cmath>

namespace larchmere
{
namespace ids = larchmere::ParameterIds;
namespace
{
constexpr const char* kDuckParameter = ids::delayDuck;
constexpr juce::uint32 kCircleHaze = 0x1F4A90E2;
constexpr juce::uint32 kCircleLine = 0x994A90E2;
constexpr juce::uint32 kArcHaze = 0x40A9D4FF;
constexpr juce::uint32 kArcLine = 0xFFA9D4FF;
constexpr float kStrokeUnit = 2.2f; // line widths below are in this many scale units
constexpr float kCircleHazeWidth = 2.6f;
constexpr float kCircleLineWidth = 0.6f;
constexpr float kArcHazeWidth = 3.2f;
constexpr float kArcLineWidth = 1.5f;
constexpr float kArcEndDegrees = KnobScale::kTravelDegrees; // where the DUCK pointer stands at "0"
constexpr float kArcSpanDegrees = 2.0f * KnobScale::kTravelDegrees;
constexpr float kMinArcRadians = 0.01f;
} // namespace

DuckDisplay::DuckDisplay (const FaceplateLayout& layout, juce::AudioProcessorValueTreeState& parameters)
{
    // The spec is copied, so the layout may go away afterwards, but the parameter pointer is
    // borrowed and the parameter tree must outlive this object.
    for (const auto& spec : layout.knobs)
        if (spec.param == kDuckParameter)
            knob = spec;
    if (knob.has_value())
        duckParam = parameters.getParameter (kDuckParameter);
}

bool DuckDisplay::update (float publishedDepth, float powerLevel)
{
    if (! isActive())
        return false;

    // Each displayed value builds on the last, so a single NaN depth let in here would never fade
    // out.
    const auto target = std::isfinite (publishedDepth) ? publishedDepth * powerLevel : 0.0f;
    const auto tau = target > displayed ? kRiseSeconds : kFallSeconds;
    // One-pole smoothing: a rise closes about 96% of the gap in one tick, a fall about 20%.
    const auto coefficient = std::exp (-kTickSeconds / tau);
    const auto previous = displayed;
    displayed += (1.0f - coefficient) * (target - displayed);

    // Turning the knob can show or hide the circles while the depth stands still, so its value is
    // compared too. lastDuckValue starts at -1, outside the normalised range, which makes the
    // first active tick repaint.
    const auto duckValue = duckParam->getValue();
    if (std::abs (displayed - previous) <= kRepaintThreshold && juce::exactlyEqual (duckValue, lastDuckValue))
        return false;
    lastDuckValue = duckValue;
    return true;
}

juce::Rectangle<int> DuckDisplay::getRingArea() const
{
    if (! knob.has_value())
        return {};
    // The widest stroke reaches 46.5 + 2.2 * 3.2 / 2 = 50.02 units from the centre, inside the
    // square's half side of 52. Wider strokes need a larger kRingArea.
    const auto side = kRingArea * knob->scale;
    return juce::Rectangle<float> (side, side).withCentre (knob->centre).getSmallestIntegerContainer();
}

void DuckDisplay::paint (juce::Graphics& g) const
{
    if (! isActive() || duckParam->getValue() >= kDuckOffFrom)
        return;

    const auto s = knob->scale;
    const auto c = knob->centre;
    const auto radius = kRingRadius * s;
    const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c);
    g.setColour (juce::Colour (kCircleHaze));
    g.drawEllipse (circle, kStrokeUnit * kCircleHazeWidth * s);
    g.setColour (juce::Colour (kCircleLine));
    g.drawEllipse (circle, kStrokeUnit * kCircleLineWidth * s);

    if (displayed <= kRepaintThreshold)
        return;

    // The arc grows anticlockwise from the "0" end as the delay ducks.
    const auto end = juce::degreesToRadians (kArcEndDegrees);
    // The span is twice the end angle, so depth 0.5 starts the arc at straight up and depth 1 at
    // the mirrored end.
    const auto start = end - juce::degreesToRadians (juce::jlimit (0.0f, 1.0f, displayed) * kArcSpanDegrees);
    if (end - start <= kMinArcRadians)
        return;

    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, end, true);
    const auto stroke = [&] (juce::uint32 colour, float width)
    {
        g.setColour (juce::Colour (colour));
        g.strokePath (arc,
                      juce::PathStrokeType (kStrokeUnit * width * s,
                                            juce::PathStrokeType::curved,
                                            juce::PathStrokeType::rounded));
    };
    // The haze goes first so that the narrower line stays bright on top.
    stroke (kArcHaze, kArcHazeWidth);
    stroke (kArcLine, kArcLineWidth);
}

} // namespace larchmere

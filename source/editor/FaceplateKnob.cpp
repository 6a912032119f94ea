// The knob keeps its own positions (dragPosition, wheelPosition) rather than
// reading them back from the slider each step: the slider snaps to the
// parameter's steps, and a position read back after snapping would swallow
// every movement smaller than a step.

#include "editor/FaceplateKnob.h"

#include "editor/KnobScale.h"

#include <cmath>

namespace larchmere
{
namespace
{
constexpr float kLabelMargin = 9.0f; // the knob's bounds reach this far round every printed value
constexpr float kPatchMargin = 1.0f; // and this far round every alternate patch
constexpr float kBoundsHitRadii = 3.0f;
constexpr float kLabelCentreWeight = 0.01f; // decides between printed values that are equally near
constexpr int kMaxTitleLength = 64;

// An empty box must not count: a layout entry without a rectangle reads as zeros and would stretch
// the area to the panel's top-left corner.
juce::Rectangle<float> unionWith (juce::Rectangle<float> area, juce::Rectangle<float> box, float margin)
{
    return box.isEmpty() ? area : area.getUnion (box.expanded (margin));
}

// The square reaches 1.5 hit radii from the centre, just beyond the 1.45 that hitTest accepts: 60
// against 58 for a hit radius of 40. The printing of every alternate is included, so the bounds
// need not change when the binding does.
juce::Rectangle<float> knobBounds (const KnobSpec& spec)
{
    const auto side = kBoundsHitRadii * spec.hitRadius;
    auto area = juce::Rectangle<float> (side, side).withCentre (spec.centre);
    for (const auto& box : spec.labels)
        area = unionWith (area, box, kLabelMargin);
    for (const auto& alternate : spec.alternates)
    {
        if (! alternate.has_value())
            continue;
        for (const auto& box : alternate->labels)
            area = unionWith (area, box, kLabelMargin);
        for (const auto& patch : alternate->patches)
            area = unionWith (area, patch, kPatchMargin);
    }
    // Rounding outwards to whole pixels keeps boundsOrigin identical to the corner that setBounds
    // receives; a fractional corner would shift the drawing against the panel.
    return area.getSmallestIntegerContainer().toFloat();
}
} // namespace

// centreLocal and painter are initialised from boundsOrigin, so that member must stay declared
// ahead of both. The parameter is held by pointer and not owned: it has to outlive the knob or be
// replaced through setAlternate.
FaceplateKnob::FaceplateKnob (const KnobSpec& knobSpec,
                              juce::RangedAudioParameter& boundParameter,
                              juce::Image capPicture,
                              juce::Image lightPicture,
                              juce::Image litPanelPicture,
                              float pictureScale)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
    , spec (knobSpec)
    , parameter (&boundParameter)
    , cap (std::move (capPicture))
    , light (std::move (lightPicture))
    , litPanel (std::move (litPanelPicture))
    , boundsOrigin (knobBounds (knobSpec).getTopLeft())
    , centreLocal (knobSpec.centre - boundsOrigin)
    , painter (knobSpec, pictureScale, boundsOrigin)
{
    setName (spec.param);
    setMouseDragSensitivity (static_cast<int> (kDragPixels));
    setRotaryParameters (juce::degreesToRadians (-KnobScale::kTravelDegrees),
                         juce::degreesToRadians (KnobScale::kTravelDegrees),
                         true);
    setTitle (parameter->getName (kMaxTitleLength));
    // Tab reaches the knob for its arrow keys, but a click leaves the keyboard
    // where it was: in a host's window, with the host (its space bar).
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setBounds (knobBounds (spec).toNearestInt());
}

void FaceplateKnob::setAlternatePictures (int index, juce::Image panel, juce::Image lit)
{
    // Pictures are stored under the alternate's own number, 1 to 4, while spec.alternates counts
    // from 0. Any other index is ignored.
    if (index < 1 || index > kNumAlternates)
        return;
    altPanel[size_t (index)] = std::move (panel);
    altLit[size_t (index)] = std::move (lit);
    repaint();
}

void FaceplateKnob::setAlternate (int index, juce::RangedAudioParameter& boundParameter)
{
    // An index outside 1 to 4, or one whose alternate is absent from the spec, falls back to the
    // knob's own printing; the parameter passed in is bound either way.
    const auto exists = index >= 1 && index <= kNumAlternates && spec.alternates[size_t (index - 1)].has_value();
    currentAlternate = exists ? index : 0;
    parameter = &boundParameter;
    const auto* alternate = activeAlternate();
    setName (alternate != nullptr ? alternate->param : spec.param);
    setTitle (parameter->getName (kMaxTitleLength));
    // The gathered wheel movement belonged to the former binding; a negative value makes the next
    // wheel step start from the knob's actual position.
    wheelPosition = -1.0;
    repaint();
}

const KnobAlternate* FaceplateKnob::activeAlternate() const
{
    if (currentAlternate < 1 || currentAlternate > kNumAlternates)
        return nullptr;
    const auto& alternate = spec.alternates[size_t (currentAlternate - 1)];
    return alternate.has_value() ? &*alternate : nullptr;
}

// The label pointer is never null and refers into spec, so it stays valid as long as the knob
// does.
FaceplateKnob::Binding FaceplateKnob::activeBinding() const
{
    if (const auto* alternate = activeAlternate())
        return { &alternate->labels, alternate->reversed };
    return { &spec.labels, spec.reversed };
}

// An index out of range, including the -1 that the label searches return for no match, gives an
// empty rectangle.
juce::Rectangle<float> FaceplateKnob::labelBox (int index) const
{
    const auto& labels = *activeBinding().labels;
    return index >= 0 && index < int (labels.size()) ? labels[size_t (index)] : juce::Rectangle<float>();
}

// Labels are stored in panel coordinates, so the local point is moved by boundsOrigin first. The
// box distance decides and the centre distance only breaks near ties: two boxes both 3 away, with
// centres 10 and 20 away, score 3.1 and 3.2, and the first wins. An exact tie keeps the lower
// index.
int FaceplateKnob::labelIndexAt (juce::Point<float> local) const
{
    const auto point = local + boundsOrigin;
    const auto& labels = *activeBinding().labels;
    int best = -1;
    float bestScore = 0.0f;
    for (size_t i = 0; i < labels.size(); ++i)
    {
        const auto distance = KnobScale::distanceToBox (point, labels[i]);
        if (distance > kLabelReach)
            continue;
        const auto score = distance + kLabelCentreWeight * point.getDistanceFrom (labels[i].getCentre());
        if (best < 0 || score < bestScore)
        {
            best = int (i);
            bestScore = score;
        }
    }
    return best;
}

float FaceplateKnob::labelFraction (int index) const
{
    return KnobScale::fractionTowards (spec.centre, labelBox (index).getCentre());
}

// Nearness is measured along the knob's travel, not across the panel. With labels at 0, 0.5 and 1
// and the knob at 0.3, the differences are 0.3, 0.2 and 0.7, so index 1 is returned. A tie keeps
// the lower index, and no labels give -1.
int FaceplateKnob::currentLabelIndex()
{
    const auto count = int (activeBinding().labels->size());
    const auto fraction = currentFraction();
    int nearest = -1;
    for (int i = 0; i < count; ++i)
        if (nearest < 0 || std::abs (labelFraction (i) - fraction) < std::abs (labelFraction (nearest) - fraction))
            nearest = i;
    return nearest;
}

double FaceplateKnob::currentFraction()
{
    const auto reversed = activeBinding().reversed;
    if (getMaximum() <= getMinimum())
        return reversed ? 1.0 : 0.0;
    const auto proportion = valueToProportionOfLength (getValue());
    return reversed ? 1.0 - proportion : proportion;
}

// Synchronous notification lets the listeners hear the change before this returns, and so inside
// the gesture that setFractionAsGesture has open around it.
void FaceplateKnob::setProportion (double proportion)
{
    setValue (proportionOfLengthToValue (juce::jlimit (0.0, 1.0, proportion)), juce::sendNotificationSync);
}

// Takes a dial position and undoes the reversal, so 0.2 on a reversed binding sets the proportion
// to 0.8. Clicks and wheel steps do not pass through the slider's own drag handling, so the
// gesture is opened and closed here for the host to see one complete edit.
void FaceplateKnob::setFractionAsGesture (double fraction)
{
    parameter->beginChangeGesture();
    setProportion (activeBinding().reversed ? 1.0 - fraction : fraction);
    parameter->endChangeGesture();
}

// The bounds are much larger than the cap, so points away from both cap and printing are refused
// and reach whatever component lies behind.
bool FaceplateKnob::hitTest (int x, int y)
{
    const auto point = juce::Point<float> (float (x), float (y));
    return point.getDistanceFrom (centreLocal) <= kHitRadiusFactor * spec.hitRadius || labelIndexAt (point) >= 0;
}

void FaceplateKnob::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (labelIndexAt (e.position) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                   : juce::MouseCursor::NormalCursor);
    juce::Slider::mouseMove (e);
}

void FaceplateKnob::mouseDown (const juce::MouseEvent& e)
{
    clickHandled = false;
    const auto index = labelIndexAt (e.position);
    // A jump needs an enabled knob, a press without the right button and at least two printed
    // values. Every other press goes to the slider.
    if (index < 0 || e.mods.isRightButtonDown() || activeBinding().labels->size() < 2 || ! isEnabled())
    {
        // This is the slider's proportion, not the dial fraction, which is why mouseDrag flips its
        // movement on a reversed binding.
        dragPosition = valueToProportionOfLength (getValue());
        lastMouse = e.position;
        juce::Slider::mouseDown (e); // begins the gesture; Alt alone resets to the default
        return;
    }

    // The slider never sees this press, so the flag keeps mouseDrag and mouseUp from acting as if
    // a drag had begun.
    clickHandled = true;
    setFractionAsGesture (labelFraction (index));
}

void FaceplateKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (clickHandled || ! isEnabled() || e.mods.isRightButtonDown())
        return;

    // Upward and rightward movement both turn the knob up.
    auto delta = double ((lastMouse.y - e.position.y) + (e.position.x - lastMouse.x));
    // Movement is taken from the last event rather than from the press, so pressing or releasing
    // Shift during a drag changes the pace without a jump.
    lastMouse = e.position;
    if (activeBinding().reversed)
        delta = -delta;

    // 22 pixels move the knob by 0.1 of its travel, or by 0.02 with Shift. The clamp below drops
    // any overshoot, so turning back from an end responds at once.
    const auto pixels = kDragPixels * (e.mods.isShiftDown() ? kFineDragFactor : 1.0);
    dragPosition = juce::jlimit (0.0, 1.0, dragPosition + delta / pixels);
    setProportion (dragPosition);
}

void FaceplateKnob::mouseUp (const juce::MouseEvent& e)
{
    // Closes the slider's drag only when mouseDown passed the press on to it.
    if (! clickHandled)
        juce::Slider::mouseUp (e);
    clickHandled = false;
}

void FaceplateKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void FaceplateKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled())
    {
        // The base component hands the event to the parent, so a disabled knob does not swallow
        // scrolling.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    // The axis with the larger movement counts; the horizontal one has its sign turned round.
    auto amount = double (std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY);
    if (wheel.isReversed)
        amount = -amount;

    // Keep the unsnapped position while the knob stays where the last wheel
    // step left it, so steps smaller than a choice add up; take it afresh
    // once something else moved the knob. Comparing with where the wheel
    // left the knob, not with the unsnapped position, lets a whole wheel
    // notch (about 0.12 of the travel) add up on a knob of four choices too.
    const auto fraction = currentFraction();
    if (wheelPosition < 0.0 || std::abs (wheelFraction - fraction) > kWheelResync)
        wheelPosition = fraction;
    // With four evenly spaced choices and steps of 0.12 from 0, the first step snaps back to 0.
    // The second reaches 0.24, past the midpoint at about 0.17, and selects the choice at 0.33.
    // The unsnapped 0.24 is kept for the next step, while wheelFraction records the snapped
    // result.
    wheelPosition = juce::jlimit (0.0, 1.0, wheelPosition + kWheelGain * amount);
    setFractionAsGesture (wheelPosition);
    wheelFraction = currentFraction();
}

bool FaceplateKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    // Returning false lets unhandled keys travel on to the parent components.
    if (! up && ! down)
        return false;

    const auto steps = parameter->getNumSteps();
    const auto fine = key.getModifiers().isShiftDown();
    // Four choices give a step of 1/3, so each press moves by one choice and Shift makes no
    // difference. A parameter with 101 steps is above the limit and moves by 0.02, or 0.004 with
    // Shift. Requiring two steps also avoids dividing by zero.
    const auto step =
        steps >= 2 && steps <= kMaxSteppedKeys ? 1.0f / float (steps - 1) : (fine ? kFineKeyStep : kKeyStep);
    const auto target = stepPastSnapping (juce::jlimit (0.0f, 1.0f, parameter->getValue() + (up ? step : -step)), up);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (target);
    parameter->endChangeGesture();
    return true;
}

float FaceplateKnob::stepPastSnapping (float target, bool up) const
{
    // A fine step on a whole-percent knob (0.4 %) would snap straight back to
    // where it was; then the key moves to the next legal value instead.
    const auto& range = parameter->getNormalisableRange();
    // A zero interval means a continuous range, where nothing can snap back.
    if (range.interval <= 0.0f)
        return target;
    auto plain = range.snapToLegalValue (range.convertFrom0to1 (target));
    // On a range of 0 to 100 in whole steps, a fine step up from 50 aims at 50.4 and snaps to 50
    // again, so one interval is added and 51 is returned as 0.51. At an end of the range the
    // second snap clamps the value, which then stays put.
    if (juce::approximatelyEqual (range.convertTo0to1 (plain), parameter->getValue()))
        plain = range.snapToLegalValue (plain + (up ? range.interval : -range.interval));
    return range.convertTo0to1 (plain);
}

void FaceplateKnob::focusGained (FocusChangeType cause)
{
    focusedByTab = cause == focusChangedByTabKey;
    repaint();
}

void FaceplateKnob::focusLost (FocusChangeType)
{
    focusedByTab = false;
    repaint();
}

// Later drawing covers earlier drawing: the alternate's patches go over the printed scale, the
// glow over the patches, and the cap on top.
void FaceplateKnob::paint (juce::Graphics& g)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setOpacity (1.0f);

    const auto* alternate = activeAlternate();
    if (alternate != nullptr && altPanel[size_t (currentAlternate)].isValid())
        painter.paintPatches (g, altPanel[size_t (currentAlternate)], alternate->patches);

    // An alternate without a lit picture shows no glow; falling back to litPanel would light the
    // printing of the knob's own binding.
    const auto& lit = alternate != nullptr ? altLit[size_t (currentAlternate)] : litPanel;
    if (lit.isValid() && ! activeBinding().labels->empty())
        painter.paintLitValue (g, lit, labelBox (currentLabelIndex()));

    if (focusedByTab && hasKeyboardFocus (false))
        painter.paintFocusRing (g);

    if (cap.isValid())
        painter.paintCap (g, cap, light, float (currentFraction()));
}

} // namespace larchmere

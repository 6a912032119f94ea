#include "processor/SwitchCoupling.h"

#include <cmath>

namespace larchmere
{
namespace
{
// How often the message thread looks for a change of either switch: short
// enough that the follower moves within a UI frame.
constexpr int kPollMilliseconds = 10;

constexpr float kOnThreshold = 0.5f;
} // namespace

bool SwitchCoupling::Switch::isOn() const noexcept
{
    // A faulty host may send a value that is not a number; it reads as the
    // parameter's default.
    const auto v = value->load (std::memory_order_relaxed);
    return (std::isfinite (v) ? v : fallback) >= kOnThreshold;
}

SwitchCoupling::SwitchCoupling (Switch echoOnSwitch, Switch bypassSwitch)
    : echoOn (echoOnSwitch), bypass (bypassSwitch), echoWasOn (echoOn.isOn()), bypassWasOn (bypass.isOn())
{
    startTimer (kPollMilliseconds);
}

SwitchCoupling::~SwitchCoupling()
{
    stopTimer();
}

void SwitchCoupling::timerCallback()
{
    applyPending();
}

void SwitchCoupling::applyPending()
{
    if (echoOn.parameter == nullptr || bypass.parameter == nullptr)
        return;

    // Only a switch whose state differs from the last look has changed; a
    // value sent again unchanged (as a preset load does) is no change.
    const auto on = echoOn.isOn();
    const auto bypassed = bypass.isOn();
    const auto echoChanged = on != echoWasOn;
    const auto bypassChanged = bypassed != bypassWasOn;
    echoWasOn = on;
    bypassWasOn = bypassed;
    if (echoChanged != bypassChanged)
        last.store (bypassChanged ? LastChange::bypass : LastChange::echo, std::memory_order_relaxed);

    if (on != bypassed)
        return;

    // The parameter that did not change last follows the one that did.
    const auto echoFollowsBypass = lastChange() == LastChange::bypass;
    auto* toCorrect = echoFollowsBypass ? echoOn.parameter : bypass.parameter;
    const auto target = echoFollowsBypass ? (bypassed ? 0.0f : 1.0f) : (on ? 0.0f : 1.0f);

    toCorrect->beginChangeGesture();
    toCorrect->setValueNotifyingHost (target);
    toCorrect->endChangeGesture();
    (echoFollowsBypass ? echoWasOn : bypassWasOn) = target >= kOnThreshold;
}
} // namespace larchmere

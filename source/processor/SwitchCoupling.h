#pragma once

// Keeps IN ("delayOn") and POWER ("masterBypass") complementary: the switch
// that did not change last follows the one that did, as one host gesture. A
// short timer on the message thread compares both raw values with those it
// saw last, so no other thread (the audio thread least of all) does any work
// or takes any lock for the coupling. An offline host that runs no message
// loop calls applyPending() itself before processing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace larchmere
{
class SwitchCoupling : private juce::Timer
{
public:
    // One coupled switch: the parameter a correction is sent through, and the
    // raw value the coupling reads, with the value a reading that is not a
    // number stands for.
    struct Switch
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        const std::atomic<float>* value = nullptr;
        float fallback = 0.0f;

        bool isOn() const noexcept;
    };

    // Starts looking at once; both raw values must outlive the coupling.
    SwitchCoupling (Switch echoOn, Switch bypass);
    ~SwitchCoupling() override;

    // Looks at both switches now and corrects the follower if they agree.
    void applyPending();

    // Which switch changed last, as the coupling last saw them.
    enum class LastChange
    {
        none,
        echo,
        bypass
    };
    LastChange lastChange() const noexcept { return last.load (std::memory_order_relaxed); }

private:
    void timerCallback() override;

    Switch echoOn;
    Switch bypass;
    // The on state of each switch as the coupling last saw it.
    bool echoWasOn;
    bool bypassWasOn;
    std::atomic<LastChange> last { LastChange::none };

    JUCE_DECLARE_NON_COPYABLE (SwitchCoupling)
};
} // namespace larchmere

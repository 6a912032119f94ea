#pragma once

// The tape machine's settings: a table of four tape types interpolated by a
// continuous type number, plus drive, wow depth and amount. Targets change at
// once; the values the machine uses glide toward them over about 25 ms (on a
// log scale for time constants and frequencies), so that turning a knob
// never steps the sound. A glide starts only when a target really changed.

namespace larchmere
{
struct EngineSpec;

class TapeParameters
{
public:
    // The settings of one tape type, plus drive, wow depth and amount.
    struct Values
    {
        double tau = 0.0;
        double level = 0.0;
        double bump1Frequency = 0.0;
        double bump1Gain = 0.0;
        double bump1Q = 0.0;
        double highPassFrequency = 0.0;
        double bump2Frequency = 0.0;
        double bump2Gain = 0.0;
        double gapLossFrequency = 0.0;
        double speed = 0.0;
        double wowScale = 0.0;
        double hysteresisC = 0.0;
        double shelfFrequency = 0.0;
        double shelfGain = 0.0;
        double driveDb = 0.0;
        double wowDepth = 0.0;
        double amount = 0.0;
    };

    // glideStep is called once per sample at the rate it is prepared for.
    void prepare (const EngineSpec& spec) noexcept;

    // tapeType 0..3, drive, wow and amount 0..1. Without noRamp the values
    // glide toward the new targets in glideStep; with it they jump.
    void set (float tapeType, float drive, float wow, float amount, bool noRamp) noexcept;

    // Moves every value one sample toward its target.
    void glideStep() noexcept;

    bool isGliding() const noexcept { return glidePending; }
    const Values& getCurrent() const noexcept { return current; }

private:
    Values current;
    Values target;
    double glideFraction = 0.0;
    bool glidePending = false;
};
} // namespace larchmere

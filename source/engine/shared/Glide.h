#pragma once

// The one way a setting eases toward its target in the engine: each step
// moves it a fixed fraction of the remaining way (a one-pole glide), on a
// linear scale or, for frequencies and time constants, on a log scale, where
// the same fraction sounds the same at any height. Within a snap distance it
// lands on the target exactly, so a glide ends and its owner can stop
// redesigning filters.
//
// The rule holds no value of its own: the owner keeps its current and target
// values where it uses them (a float or a double) and steps them here. A log
// step is computed in double whatever the value's type.

#include <juce_core/juce_core.h>

#include <cmath>

namespace larchmere
{
class Glide
{
public:
    enum class Scale
    {
        linear,
        logarithmic
    };

    // snapDistance: the difference (linear) or the natural log of the ratio
    // (logarithmic) at or below which a step lands on the target; 0 snaps
    // only what rounding has already brought there.
    constexpr Glide (Scale glideScale, double snapDistance) noexcept : scale (glideScale), snap (snapDistance) {}

    // The one place a time constant becomes a coefficient. The fraction of
    // the remaining way that `steps` steps cover with a time constant of
    // `seconds` when stepped `stepsPerSecond` times a second...
    static double fractionPerStep (double seconds, double stepsPerSecond, double steps = 1.0) noexcept
    {
        return 1.0 - decayPerStep (seconds, stepsPerSecond, steps);
    }

    // ...and what is left of the way after them, e^(-steps / (seconds x
    // stepsPerSecond)), the factor of a one-pole smoother or envelope.
    static double decayPerStep (double seconds, double stepsPerSecond, double steps = 1.0) noexcept
    {
        return std::exp (-steps / (seconds * stepsPerSecond));
    }

    // Moves `current` the fraction (0..1) of the way to `target`. Returns
    // whether it changed; a settled value stays exactly as it is.
    template <typename Value>
    bool step (Value& current, Value target, double fraction) const noexcept
    {
        if (juce::exactlyEqual (current, target))
            return false;

        if (scale == Scale::logarithmic)
        {
            const double next = double (current) * std::pow (double (target) / double (current), fraction);
            current = std::abs (std::log (next / double (target))) <= snap ? target : Value (next);
        }
        else
        {
            current += (target - current) * Value (fraction);
            if (std::abs (double (current - target)) <= snap)
                current = target;
        }
        return true;
    }

private:
    Scale scale;
    double snap;
};
} // namespace larchmere

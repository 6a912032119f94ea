/*
 * Synthesises the phrase by adding notes and then clicks into one cleared stereo buffer, and
 * finally scales the sum to a fixed peak. Notes may overlap because each sample is added, not
 * stored. One random generator with a fixed seed feeds all the noise, so the order of the calls is
 * part of the result. Changing a note's pitch or length, or the order, alters the noise of
 * whatever comes after it.
 */
#include "DemoPhrase.h"

#include <cmath>
#include <vector>

namespace
{
constexpr juce::int64 kRandomSeed = 0x1a2c4e;
constexpr double kPluckDecayPerPass = 0.996; // string loss per trip round the loop
constexpr double kPluckSeconds = 1.6;        // each note is cut after this, with a fade
constexpr double kPluckFadeSeconds = 0.05;
constexpr double kPluckGain = 0.5;
constexpr double kClickSeconds = 0.03;
constexpr double kClickDecaySeconds = 0.004; // sharp, like a rim click
constexpr double kClickToneHz = 1800.0;
constexpr double kClickGain = 0.6;

struct Note
{
    double beat;
    double hz;
    float pan; // -1 left .. +1 right
};

// A minor arpeggio falling back to E: eighth notes, spread across the stereo field.
constexpr Note kNotes[] = { { 0.0, 220.00, -0.6f }, { 0.5, 261.63, 0.6f },  { 1.0, 329.63, -0.3f },
                            { 1.5, 440.00, 0.3f },  { 2.5, 392.00, -0.5f }, { 3.0, 329.63, 0.5f } };
constexpr double kClickBeats[] = { 0.0, 2.0, 4.0 };

// Beat 2.5 at 120 bpm falls at 1.25 seconds.
double secondsForBeat (double beat)
{
    return beat * 60.0 / DemoPhrase::kBpm;
}

// Pan -1 gives angle 0 and left only, +1 gives a quarter turn and right only, and 0 puts about
// 0.707 on each side. The buffer must have two channels.
void addPanned (juce::AudioBuffer<float>& out, int sample, double value, float pan)
{
    // Equal-power pan keeps every note equally loud wherever it sits.
    const auto angle = (double (pan) + 1.0) * juce::MathConstants<double>::pi * 0.25;
    out.addSample (0, sample, float (value * std::cos (angle)));
    out.addSample (1, sample, float (value * std::sin (angle)));
}
} // namespace

// Karplus-Strong: a loop of noise is played round and round while being smoothed, and the loop's
// length sets the pitch.
void DemoPhrase::addPluck (juce::AudioBuffer<float>& out,
                           double sampleRate,
                           double startSeconds,
                           double hz,
                           float pan,
                           juce::Random& random)
{
    // At 48000 Hz, 220 Hz gives 218.18, rounded to a loop of 218 samples. The floor of 2 gives
    // each sample a neighbour to be averaged with.
    const auto period = juce::jmax (2, juce::roundToInt (sampleRate / hz));
    std::vector<double> string (static_cast<size_t> (period));
    double previous = 0.0;
    for (auto& s : string) // a softened noise burst: the pick's attack
    {
        const auto noise = 2.0 * random.nextDouble() - 1.0;
        s = 0.5 * (noise + previous);
        previous = noise;
    }

    const auto start = juce::roundToInt (startSeconds * sampleRate);
    const auto length = juce::roundToInt (kPluckSeconds * sampleRate);
    const auto fade = juce::roundToInt (kPluckFadeSeconds * sampleRate);
    size_t index = 0;
    for (int n = 0; n < length && start + n < out.getNumSamples(); ++n)
    {
        const auto next = (index + 1) % string.size();
        const auto value = string[index];
        // The sample is played before it is replaced by the damped average with its neighbour.
        // Averaging takes most from the high harmonics, so the tone darkens as it fades.
        string[index] = kPluckDecayPerPass * 0.5 * (string[index] + string[next]);
        index = next;

        // At 48000 Hz the fade covers the last 2400 of 76800 samples, falling from 1 to 1/2400, so
        // the cut makes no click.
        const auto envelope = n >= length - fade ? double (length - n) / fade : 1.0;
        addPanned (out, start + n, kPluckGain * envelope * value, pan);
    }
}

void DemoPhrase::addClick (juce::AudioBuffer<float>& out, double sampleRate, double startSeconds, juce::Random& random)
{
    const auto start = juce::roundToInt (startSeconds * sampleRate);
    const auto length = juce::roundToInt (kClickSeconds * sampleRate);
    for (int n = 0; n < length && start + n < out.getNumSamples(); ++n)
    {
        const auto t = n / sampleRate;
        // After the full 30 ms the envelope is down to exp(-7.5), about 0.0006, so a click needs
        // no separate fade.
        const auto envelope = std::exp (-t / kClickDecaySeconds);
        const auto tone = std::sin (juce::MathConstants<double>::twoPi * kClickToneHz * t);
        const auto noise = 2.0 * random.nextDouble() - 1.0;
        addPanned (out, start + n, kClickGain * envelope * (0.6 * tone + 0.4 * noise), 0.0f);
    }
}

juce::AudioBuffer<float> DemoPhrase::generate (double sampleRate)
{
    juce::AudioBuffer<float> phrase (2, juce::roundToInt (kLengthSeconds * sampleRate));
    phrase.clear();
    juce::Random random (kRandomSeed);

    for (const auto& note : kNotes)
        addPluck (phrase, sampleRate, secondsForBeat (note.beat), note.hz, note.pan, random);
    for (const auto beat : kClickBeats)
        addClick (phrase, sampleRate, secondsForBeat (beat), random);

    // The peak is taken over both channels and one gain is applied to both, which keeps the
    // panning. A peak of 0.8 is scaled by about 0.63 to reach -6 dB; silence is left alone to
    // avoid dividing by zero.
    const auto peak = phrase.getMagnitude (0, phrase.getNumSamples());
    if (peak > 0.0f)
        phrase.applyGain (juce::Decibels::decibelsToGain (kPeakDb) / peak);
    return phrase;
}

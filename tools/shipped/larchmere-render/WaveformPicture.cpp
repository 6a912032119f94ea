/*
 * Renders two recordings as stacked waveform lanes over a shared time axis. draw() divides the
 * image into header, lanes and axis, and passes both lanes the longer recording's sample count, so
 * equal times share an x position. drawLane() fills one envelope per channel from envelopePath(),
 * and drawTimeAxis() spreads its ticks over the same width and duration. No state is kept between
 * calls.
 */
#include "WaveformPicture.h"

#include <cmath>

namespace
{
const juce::Colour kBackground { 0xff1c1e21 };
const juce::Colour kLaneBackground { 0xff25282c };
const juce::Colour kGrid { 0xff3a3e44 };
const juce::Colour kText { 0xffe8e2d4 };
const juce::Colour kMutedText { 0xff9a968c };
const juce::Colour kLeftColour { 0xffe0a040 };  // amber
const juce::Colour kRightColour { 0xff48b8b0 }; // teal
constexpr float kMargin = 40.0f;
constexpr float kHeaderHeight = 76.0f;
constexpr float kAxisHeight = 34.0f;
constexpr float kLaneGap = 18.0f;
constexpr float kTraceAlpha = 0.75f;
constexpr float kTitleSize = 30.0f;
constexpr float kSubtitleSize = 18.0f;
constexpr float kLabelSize = 16.0f;
constexpr double kTickSeconds = 0.5;

// Peak envelope of one channel per pixel column: min and max of the samples
// the column covers, so no transient disappears between columns.
juce::Path
envelopePath (const juce::AudioBuffer<float>& audio, int channel, int numSamplesShown, juce::Rectangle<float> area)
{
    const auto columns = juce::jmax (1, int (area.getWidth()));
    // Kept fractional so rounding doesn't build up across the lane. 480000 samples over 1520
    // columns give about 315.8 each: column 0 covers samples 0 to 314, column 1 samples 315 to
    // 630, with no gap between them.
    const auto samplesPerColumn = double (numSamplesShown) / columns;
    const auto mid = area.getCentreY();
    const auto halfHeight = area.getHeight() * 0.5f;

    juce::Array<juce::Point<float>> upper, lower;
    for (int x = 0; x < columns; ++x)
    {
        const auto begin = int (x * samplesPerColumn);
        // When there are fewer samples than columns, begin + 1 still gives each column one sample,
        // and neighbouring columns repeat it.
        const auto end = juce::jmin (audio.getNumSamples(), juce::jmax (begin + 1, int ((x + 1) * samplesPerColumn)));
        // Columns past the end of a shorter recording keep this zero range and draw as a flat
        // centre line.
        auto range = juce::Range<float>();
        if (begin < audio.getNumSamples())
            range = audio.findMinMax (channel, begin, end - begin);
        const auto px = area.getX() + float (x);
        // y grows downwards, hence the subtraction. Samples beyond full scale are held at the
        // lane's edge: with a half height of 118, a peak of 0.5 lies 59 pixels above the centre
        // and 1.5 lies 118 above.
        upper.add ({ px, mid - juce::jlimit (-1.0f, 1.0f, range.getEnd()) * halfHeight });
        lower.add ({ px, mid - juce::jlimit (-1.0f, 1.0f, range.getStart()) * halfHeight });
    }

    juce::Path path;
    path.startNewSubPath (upper.getFirst());
    for (const auto& p : upper)
        path.lineTo (p);
    // Walking the minima from right to left makes the outline one closed band; left to right, it
    // would cross itself.
    for (int i = lower.size(); --i >= 0;)
        path.lineTo (lower[i]);
    path.closeSubPath();
    return path;
}
} // namespace

void WaveformPicture::drawLane (juce::Graphics& g,
                                juce::Rectangle<float> area,
                                const juce::AudioBuffer<float>& audio,
                                int numSamplesShown,
                                const juce::String& label)
{
    g.setColour (kLaneBackground);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (kGrid);
    g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());

    const juce::Colour colours[] = { kLeftColour, kRightColour };
    // A mono recording uses the first colour alone, and channels after the second are not drawn.
    for (int channel = 0; channel < juce::jmin (2, audio.getNumChannels()); ++channel)
    {
        g.setColour (colours[channel].withAlpha (kTraceAlpha));
        g.fillPath (envelopePath (audio, channel, numSamplesShown, area));
    }

    // Drawn after the traces so that they can't cover the label.
    g.setColour (kText);
    g.setFont (juce::FontOptions (kLabelSize, juce::Font::bold));
    g.drawText (label, area.reduced (10.0f, 6.0f), juce::Justification::topLeft);
}

// `seconds` must be above zero, as it divides each tick's time. For 3.2 seconds there are ticks
// from 0 to 3.0; the one at 1.0 lies 0.3125 of the way across.
void WaveformPicture::drawTimeAxis (juce::Graphics& g, juce::Rectangle<float> area, double seconds)
{
    g.setFont (juce::FontOptions (kLabelSize));
    const auto ticks = int (std::floor (seconds / kTickSeconds));
    for (int i = 0; i <= ticks; ++i)
    {
        const auto t = i * kTickSeconds;
        const auto x = area.getX() + float (t / seconds) * area.getWidth();
        g.setColour (kGrid);
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getY() + 6.0f);
        // Even ticks fall on whole seconds, so the half-second ones get a mark without a label.
        if (i % 2 == 0)
        {
            g.setColour (kMutedText);
            g.drawText (juce::String (t, 0) + " s",
                        juce::Rectangle<float> (x - 30.0f, area.getY() + 8.0f, 60.0f, 20.0f),
                        juce::Justification::centred);
        }
    }
}

juce::Image WaveformPicture::draw (const juce::AudioBuffer<float>& dry,
                                   const juce::AudioBuffer<float>& wet,
                                   double sampleRate,
                                   const juce::String& title,
                                   const juce::String& subtitle)
{
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    juce::Graphics g (image);
    g.fillAll (kBackground);

    auto area = juce::Rectangle<float> (0.0f, 0.0f, float (kWidth), float (kHeight)).reduced (kMargin, 20.0f);
    auto header = area.removeFromTop (kHeaderHeight);
    g.setColour (kText);
    g.setFont (juce::FontOptions (kTitleSize, juce::Font::bold));
    g.drawText (title, header.removeFromTop (kTitleSize + 8.0f), juce::Justification::centredLeft);
    g.setColour (kMutedText);
    g.setFont (juce::FontOptions (kSubtitleSize));
    g.drawText (subtitle, header, juce::Justification::centredLeft);

    // At least one sample, so two empty recordings still give the axis a duration above zero.
    const auto shown = juce::jmax (1, juce::jmax (dry.getNumSamples(), wet.getNumSamples()));
    // The axis must be cut off before the lane height is worked out: 490 pixels then remain, and
    // less the 18-pixel gap each lane gets 236.
    const auto axis = area.removeFromBottom (kAxisHeight);
    const auto laneHeight = (area.getHeight() - kLaneGap) * 0.5f;
    drawLane (g, area.removeFromTop (laneHeight), dry, shown, "DRY  (left amber, right teal)");
    area.removeFromTop (kLaneGap);
    drawLane (g, area, wet, shown, "LARCHMERE TAPE DELAY");
    drawTimeAxis (g, axis, shown / sampleRate);
    return image;
}

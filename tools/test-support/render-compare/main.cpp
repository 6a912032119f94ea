// larchmere-render-compare --write-input IN.wav
//     writes the demo's phrase (DemoPhrase) as a 32-bit float WAV file: the
//     same input for the renderer on every machine.
// larchmere-render-compare samples LIMIT REFERENCE.wav OTHER.wav
//     prints the largest difference between the two files' samples, in full
//     scale and in dB; exits 1 when it exceeds LIMIT (full scale).
// larchmere-render-compare bands LIMIT_DB REFERENCE.wav OTHER.wav
//     prints the largest difference between the two files' octave-band
//     levels (BandLevels), per channel, over the bands within kBandRangeDb
//     of the reference's loudest; exits 1 when it exceeds LIMIT_DB.
// Exits 2 for a file that cannot be read or files of different shapes.

#include "BandLevels.h"
#include "DemoPhrase.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
// Bands further below the loudest than this hold too little of the signal
// for their level to say anything: the renders' noise floor.
constexpr double kBandRangeDb = 60.0;
constexpr int kFloatBits = 32;

bool readWav (const char* path, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat wav;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "larchmere-render-compare: cannot read %s\n", path);
        return false;
    }
    audio.setSize (int (reader->numChannels), int (reader->lengthInSamples));
    reader->read (&audio, 0, int (reader->lengthInSamples), 0, true, true);
    sampleRate = reader->sampleRate;
    return true;
}

int writeInput (const char* path)
{
    const auto phrase = DemoPhrase::generate();
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(),
                                                                          DemoPhrase::kSampleRate,
                                                                          unsigned (phrase.getNumChannels()),
                                                                          kFloatBits,
                                                                          {},
                                                                          0));
    if (writer == nullptr)
        return 2;
    stream.release();
    return writer->writeFromAudioSampleBuffer (phrase, 0, phrase.getNumSamples()) ? 0 : 2;
}

double largestSampleDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double largest = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (double (a.getSample (c, i)) - double (b.getSample (c, i))));
    return largest;
}

double largestBandDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double rate)
{
    double largest = 0.0;
    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        const auto reference = BandLevels::measure (a.getReadPointer (c), a.getNumSamples(), rate);
        const auto other = BandLevels::measure (b.getReadPointer (c), b.getNumSamples(), rate);
        const auto loudest = *std::max_element (reference.begin(), reference.end());
        for (size_t band = 0; band < reference.size(); ++band)
        {
            if (reference[band] < loudest - kBandRangeDb)
                continue;
            const auto difference = std::abs (reference[band] - other[band]);
            std::printf ("  channel %d, %7.1f Hz: %7.2f dB against %7.2f dB\n",
                         c,
                         BandLevels::centreHz (int (band)),
                         other[band],
                         reference[band]);
            largest = std::max (largest, difference);
        }
    }
    return largest;
}

int compare (const juce::String& how, double limit, const char* referencePath, const char* otherPath)
{
    juce::AudioBuffer<float> reference, other;
    double referenceRate = 0.0, otherRate = 0.0;
    if (! readWav (referencePath, reference, referenceRate) || ! readWav (otherPath, other, otherRate))
        return 2;
    if (reference.getNumChannels() != other.getNumChannels() || reference.getNumSamples() != other.getNumSamples() ||
        ! juce::exactlyEqual (referenceRate, otherRate))
    {
        std::fprintf (stderr, "larchmere-render-compare: %s and %s differ in shape\n", referencePath, otherPath);
        return 2;
    }

    if (how == "samples")
    {
        const auto difference = largestSampleDifference (reference, other);
        std::printf ("largest sample difference %.3g of full scale (%.1f dBFS), limit %.3g\n",
                     difference,
                     juce::Decibels::gainToDecibels (difference, -400.0),
                     limit);
        return difference <= limit ? 0 : 1;
    }
    const auto difference = largestBandDifference (reference, other, referenceRate);
    std::printf ("largest octave-band level difference %.3f dB, limit %.3g dB\n", difference, limit);
    return difference <= limit ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 3 && juce::String (argv[1]) == "--write-input")
        return writeInput (argv[2]);
    if (argc == 5 && (juce::String (argv[1]) == "samples" || juce::String (argv[1]) == "bands"))
        return compare (argv[1], juce::String (argv[2]).getDoubleValue(), argv[3], argv[4]);
    std::fprintf (stderr,
                  "usage: larchmere-render-compare --write-input IN.wav\n"
                  "       larchmere-render-compare samples|bands LIMIT REFERENCE.wav OTHER.wav\n");
    return 2;
}

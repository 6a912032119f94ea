/*
 * Renders the built-in phrase through each name in presetNames() and fills a folder with the dry
 * WAV, a WAV and a PNG per preset, and an index page. DemoRenderer::render creates the folder,
 * writes the dry phrase, then for each preset hands one shared wet buffer to renderTake, writeWav
 * and the picture in turn. The DemoTake records gathered on the way feed indexText once the loop
 * has ended. Helpers report failure as a non-empty string or a non-zero exit code; the first
 * failure ends the run and leaves the files already written in place.
 */
#include "DemoRenderer.h"

#include "DemoPhrase.h"
#include "OutputFileMessages.h"
#include "PngFileWriter.h"
#include "TextNumbers.h"
#include "WavFileWriter.h"
#include "WaveformPicture.h"
#include "WorkingDirectory.h"

#include <cstdio>

namespace
{
using Outcome = FileRenderer::Outcome;

constexpr const char* kDryFileName = "00-dry-phrase.wav";
constexpr const char* kIndexFileName = "index.md";

Outcome failed (int exitCode, juce::String message)
{
    return { exitCode, std::move (message) };
}

juce::String slug (const juce::String& name)
{
    // Lower-casing has to come first, since the allowed set holds no capitals and would drop them.
    // Characters outside the set vanish and spaces become hyphens, so "Ping-Pong Eighths" gives
    // "ping-pong-eighths".
    return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter (' ', '-');
}

juce::String
writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int numSamples, OutputSampleFormat format)
{
    WavFileWriter writer (file);
    if (auto error = writer.open (DemoPhrase::kSampleRate, audio.getNumChannels(), format); error.isNotEmpty())
        return error;
    if (! writer.write (audio, numSamples))
        return "Couldn't write " + file.getFullPathName() + ". The disk may be full.";
    // The argument true permits replacing an existing file; FileRenderer passes the user's force
    // option here instead.
    return writer.commit (true);
}

// One row of the index. The loop in DemoRenderer::render fills it step by step and adds it to the
// list only after both of its files are written.
struct DemoTake
{
    juce::String presetName;
    juce::String wavName;
    juce::String pngName;
    double seconds = 0.0;
    float peak = 0.0f;
};

// One preset over the phrase, collected in memory (a few seconds of audio).
Outcome renderTake (const RenderOptions& options,
                    const juce::String& presetName,
                    const juce::AudioBuffer<float>& phrase,
                    juce::AudioBuffer<float>& wet,
                    int& wetLength,
                    float& peak,
                    const OfflineHost::StopRequest& stopRequested)
{
    // Working on a copy changes only the preset from take to take; the user's other settings still
    // reach applySettings.
    auto takeOptions = options;
    takeOptions.preset = presetName;

    // A new host for each take keeps the echoes and parameter values of one preset out of the
    // next.
    OfflineHost host;
    if (auto error = host.applySettings (takeOptions); error.isNotEmpty())
        return failed (FileRenderer::kExitUsage, error);
    if (auto error = host.prepare (DemoPhrase::kSampleRate, phrase.getNumChannels(), options.blockSize, options.bpm);
        error.isNotEmpty())
        return failed (FileRenderer::kExitFailed, error);

    const auto maxTail = options.tailSeconds.value_or (host.getProcessor().getTailLengthSeconds());
    // The sink below appends without checking for room, so the buffer must cover the phrase, the
    // longest tail and a spare block. For a phrase of 156000 samples, a 2 s tail and 512-sample
    // blocks that is 156000 + 96000 + 512 = 252512 samples. Resizing does not clear the buffer, so
    // only the first wetLength samples may be read afterwards.
    wet.setSize (phrase.getNumChannels(),
                 phrase.getNumSamples() + juce::roundToInt (maxTail * DemoPhrase::kSampleRate) + options.blockSize);
    wetLength = 0;

    const auto stats = host.render (
        phrase.getNumSamples(),
        [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom (channel, 0, phrase, channel, int (position), numSamples);
        },
        [&] (const juce::AudioBuffer<float>& block, int numSamples)
        {
            for (int channel = 0; channel < wet.getNumChannels(); ++channel)
                wet.copyFrom (channel, wetLength, block, channel, 0, numSamples);
            // Serves as the write position during the render and as the true length after it,
            // which can be shorter than the buffer.
            wetLength += numSamples;
            // Copying into memory reports no failure, which is why only stats.stopped is checked
            // after the render.
            return true;
        },
        options.tailSeconds,
        [] (juce::int64, bool) {},
        stopRequested);

    if (stats.stopped)
        return failed (FileRenderer::kExitInterrupted, "Interrupted while rendering the demo.");
    peak = stats.peak;
    return {};
}

juce::String indexText (const std::vector<DemoTake>& takes, const RenderOptions& options)
{
    juce::String text;
    text << "# Larchmere Tape Delay demo\n\n"
         << "A short phrase of plucked notes and clicks (" << kDryFileName << ", stereo, "
         << juce::roundToInt (DemoPhrase::kSampleRate) << " Hz) rendered by larchmere-render at "
         << juce::String (options.bpm, 1) << " bpm through these factory presets:\n\n"
         << "| Preset | Audio | Picture | Length | Peak |\n|---|---|---|---|---|\n";
    for (const auto& take : takes)
        text << "| " << take.presetName << " | [" << take.wavName << "](" << take.wavName << ") | [" << take.pngName
             << "](" << take.pngName << ") | " << juce::String (take.seconds, 2) << " s | "
             << textnumbers::peakLevel (take.peak) << " |\n";
    text << "\nEach picture shows the dry phrase above and the plug-in's output below, on one time axis.\n";
    for (const auto& take : takes)
        text << "\n## " << take.presetName << "\n\n![" << take.presetName << "](" << take.pngName << ")\n";
    return text;
}

juce::String writeText (const juce::File& file, const juce::String& text)
{
    larchmere::AtomicFileOutput output (file, OutputFileMessages::temporaryPrefixFor (file));
    if (! output.open())
        return OutputFileMessages::openFailed (file);
    // Written as UTF-8 without a byte order mark; the null line ending leaves each newline as it
    // stands in the text.
    output.getStream()->writeText (text, false, false, nullptr);
    return OutputFileMessages::committed (output, output.commit (true));
}

void say (const RenderOptions& options, const juce::String& line)
{
    if (! options.quiet)
        std::fprintf (stderr, "%s\n", line.toRawUTF8());
}
} // namespace

const juce::StringArray& DemoRenderer::presetNames()
{
    // The order sets the file numbers, so inserting a name renumbers the ones after it. Each name
    // is passed on as the preset option, and an error from applySettings ends the whole demo with
    // kExitUsage.
    static const juce::StringArray names { "Slapback",
                                           "Dub Echo",
                                           "Ping-Pong Eighths",
                                           "Reverse Swell",
                                           "Octave Shimmer" };
    return names;
}

Outcome DemoRenderer::render (const RenderOptions& options, const OfflineHost::StopRequest& stopRequested)
{
    const auto resolved = WorkingDirectory::resolve (options.demoFolder);
    if (resolved.error.isNotEmpty())
        return failed (FileRenderer::kExitFailed, resolved.error);
    const auto& folder = resolved.file;
    if (folder.existsAsFile())
        return failed (FileRenderer::kExitFailed, "The demo folder is a file: " + folder.getFullPathName());
    // Creating a folder that is already there counts as success, so a repeated run gets past this
    // point.
    if (! folder.createDirectory())
        return failed (FileRenderer::kExitFailed, "Couldn't create the demo folder " + folder.getFullPathName());

    const auto phrase = DemoPhrase::generate();
    if (auto error =
            writeWav (folder.getChildFile (kDryFileName), phrase, phrase.getNumSamples(), options.sampleFormat);
        error.isNotEmpty())
        return failed (FileRenderer::kExitFailed, error);

    std::vector<DemoTake> takes;
    juce::AudioBuffer<float> wet;
    for (int i = 0; i < presetNames().size(); ++i)
    {
        DemoTake take;
        take.presetName = presetNames()[i];
        // Numbering starts at 01 because 00 belongs to the dry phrase: index 2, "Ping-Pong
        // Eighths", becomes "03-ping-pong-eighths".
        const auto stem = juce::String (i + 1).paddedLeft ('0', 2) + "-" + slug (take.presetName);
        take.wavName = stem + ".wav";
        take.pngName = stem + ".png";

        int wetLength = 0;
        if (auto outcome = renderTake (options, take.presetName, phrase, wet, wetLength, take.peak, stopRequested);
            outcome.exitCode != FileRenderer::kExitOk)
            return outcome;
        take.seconds = wetLength / DemoPhrase::kSampleRate;

        if (auto error = writeWav (folder.getChildFile (take.wavName), wet, wetLength, options.sampleFormat);
            error.isNotEmpty())
            return failed (FileRenderer::kExitFailed, error);

        // Refers to wet's memory without copying it and ends at wetLength, which keeps the
        // unfilled end of the buffer out of the picture. The view must not outlive this pass,
        // because the next one resizes wet.
        const juce::AudioBuffer<float> wetShown (wet.getArrayOfWritePointers(), wet.getNumChannels(), wetLength);
        const auto picture = WaveformPicture::draw (phrase,
                                                    wetShown,
                                                    DemoPhrase::kSampleRate,
                                                    "Larchmere Tape Delay: " + take.presetName,
                                                    "Factory preset at " + juce::String (options.bpm, 0) +
                                                        " bpm; dry phrase above, output below");
        if (auto error = PngFileWriter::write (picture, folder.getChildFile (take.pngName)); error.isNotEmpty())
            return failed (FileRenderer::kExitFailed, error);

        say (options,
             take.presetName + ": " + take.wavName + ", " + take.pngName + " (" + juce::String (take.seconds, 2) +
                 " s)");
        takes.push_back (take);
    }

    // Comes last, so a run that fails or is interrupted does not write an index naming takes it
    // never finished.
    if (auto error = writeText (folder.getChildFile (kIndexFileName), indexText (takes, options)); error.isNotEmpty())
        return failed (FileRenderer::kExitFailed, error);
    say (options, "Demo written to " + folder.getFullPathName() + " (see " + kIndexFileName + ")");
    return {};
}

#include "FileRenderer.h"

#include "ProgressReporter.h"
#include "TextNumbers.h"
#include "WavFileWriter.h"
#include "WorkingDirectory.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using Outcome = FileRenderer::Outcome;

Outcome failed (int exitCode, juce::String message)
{
    return { exitCode, std::move (message) };
}

juce::File resolve (const juce::String& path)
{
    return WorkingDirectory::resolve (path);
}

void registerInputFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
}

struct OpenedInput
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;
};

juce::String unsupportedRateText (double rate)
{
    return "The input's sample rate of " + juce::String (rate, 0) + " Hz is not supported; the plug-in runs at " +
           juce::String (int (LarchmereEffectsAudioProcessor::kMinSampleRate)) + " to " +
           juce::String (int (LarchmereEffectsAudioProcessor::kMaxSampleRate)) + " Hz.";
}

OpenedInput openInput (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (file.isDirectory())
        return { nullptr, "The input is a folder, not an audio file: " + file.getFullPathName() };
    if (! file.existsAsFile())
        return { nullptr, "Input file not found: " + file.getFullPathName() };
    if (auto probe = file.createInputStream(); probe == nullptr)
        return { nullptr, "Couldn't read the input file " + file.getFullPathName() };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return { nullptr, "Unsupported audio format: " + file.getFullPathName() + " (use WAV, AIFF or FLAC)." };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return { nullptr,
                 "The input has " + juce::String (reader->numChannels) +
                     " channels; only mono and stereo files can be rendered." };
    if (! (reader->sampleRate > 0.0) || reader->lengthInSamples < 0)
        return { nullptr, "The input file is damaged: " + file.getFullPathName() };
    if (! LarchmereEffectsAudioProcessor::isSupportedSampleRate (reader->sampleRate))
        return { nullptr, unsupportedRateText (reader->sampleRate) };
    return { std::move (reader), {} };
}

juce::String channelText (int numChannels)
{
    return numChannels == 1 ? "mono" : "stereo";
}

juce::String presetText (OfflineHost& host)
{
    const auto current = host.getProcessor().presetManager.getSnapshot();
    if (current.name.isEmpty())
        return {};
    return "preset " + current.name + (current.modified ? " (modified)" : "") + ", ";
}

juce::String peakText (float peak)
{
    const auto level = textnumbers::peakLevel (peak);
    return textnumbers::isSilent (peak) ? level : "peak " + level;
}

juce::String summaryLine (const juce::File& in,
                          const juce::File& out,
                          OfflineHost& host,
                          const OfflineHost::Stats& stats,
                          OutputSampleFormat format,
                          const ProgressReporter& progress)
{
    const auto rate = host.getSampleRate();
    const auto totalSamples = stats.inputSamples + stats.tailSamples;
    auto line = juce::String ("Rendered ") + in.getFileName() + " -> " + out.getFullPathName() + ": " +
                presetText (host) + channelText (host.getNumChannels()) + " " + juce::String (juce::roundToInt (rate)) +
                " Hz, " + juce::String (double (stats.inputSamples) / rate, 2) + " s + " +
                juce::String (double (stats.tailSamples) / rate, 2) + " s tail, " + WavFileWriter::describe (format) +
                ", " + peakText (stats.peak) + ", " + juce::String (progress.elapsedSeconds(), 2) + " s (" +
                juce::String (progress.speed (totalSamples), 1) + "x realtime)";
    if (stats.peak > 1.0f && format != OutputSampleFormat::float32)
        line << "; clipped above 0 dBFS, use --bits 32f or lower outputGain";
    return line;
}
} // namespace

juce::String FileRenderer::checkOutput (const juce::File& file, bool force)
{
    if (! file.hasFileExtension ("wav"))
        return "The output is written as WAV; give it a .wav name, not " + file.getFileName() + ".";
    if (file.isDirectory())
        return "The output is a folder: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "Output folder does not exist: " + file.getParentDirectory().getFullPathName();
    if (file.exists() && ! force)
        return "Output file already exists: " + file.getFullPathName() + " (use --force to replace it).";
    return {};
}

Outcome FileRenderer::render (const RenderOptions& options, const OfflineHost::StopRequest& stopRequested)
{
    OfflineHost host;
    if (auto error = host.applySettings (options); error.isNotEmpty())
        return failed (kExitUsage, error);

    const auto inFile = resolve (options.inputPath);
    const auto outFile = resolve (options.outputPath);
    if (auto error = checkOutput (outFile, options.force); error.isNotEmpty())
        return failed (kExitFailed, error);

    juce::AudioFormatManager formats;
    registerInputFormats (formats);
    auto input = openInput (formats, inFile);
    if (input.reader == nullptr)
        return failed (kExitFailed, input.error);
    auto& reader = *input.reader;

    const auto numChannels = int (reader.numChannels);
    if (auto error = host.prepare (reader.sampleRate, numChannels, options.blockSize, options.bpm); error.isNotEmpty())
        return failed (kExitFailed, error);

    WavFileWriter writer (outFile);
    if (auto error = writer.open (reader.sampleRate, numChannels, options.sampleFormat); error.isNotEmpty())
        return failed (kExitFailed, error);

    const auto expectedTail = options.tailSeconds.value_or (host.getProcessor().getTailLengthSeconds());
    ProgressReporter progress (ProgressReporter::styleForStderr (options.quiet),
                               reader.sampleRate,
                               reader.lengthInSamples + juce::int64 (expectedTail * reader.sampleRate));

    bool readFailed = false;
    const auto stats = host.render (
        reader.lengthInSamples,
        [&] (juce::AudioBuffer<float>& block, juce::int64 position, int numSamples)
        { readFailed = ! reader.read (&block, 0, numSamples, position, true, true) || readFailed; },
        [&] (const juce::AudioBuffer<float>& block, int numSamples) { return writer.write (block, numSamples); },
        options.tailSeconds,
        [&] (juce::int64 done, bool inTail) { progress.update (done, inTail); },
        stopRequested);

    if (stats.stopped)
        return failed (kExitInterrupted, "Interrupted; nothing was written to " + outFile.getFullPathName());
    if (stats.sinkFailed)
        return failed (kExitFailed, "Couldn't write " + outFile.getFullPathName() + ". The disk may be full.");
    if (readFailed)
        return failed (kExitFailed, "Couldn't read all of the input file " + inFile.getFullPathName());
    if (auto error = writer.commit (options.force); error.isNotEmpty())
        return failed (kExitFailed, error);

    progress.finish (summaryLine (inFile, outFile, host, stats, options.sampleFormat, progress));
    return {};
}

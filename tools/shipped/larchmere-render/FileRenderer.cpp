/*
 * Takes one audio file through the processor and puts the result in place only when the whole
 * render has succeeded. FileRenderer::render applies the settings, checks both paths, opens the
 * input through AudioFileGate, and then lets OfflineHost pull blocks from the reader and push them
 * to a WavFileWriter. The callbacks leave their failures in flags and stats, which are examined in
 * order before the commit. Each early return carries an exit code and a message; the summary line
 * is printed only after the commit.
 */
#include "FileRenderer.h"

#include "AudioFileGate.h"
#include "ProgressReporter.h"
#include "TextNumbers.h"
#include "WavFileWriter.h"
#include "WorkingDirectory.h"

#include "state/RegularFile.h"

#include <cstdio>

namespace
{
using Outcome = FileRenderer::Outcome;

Outcome failed (int exitCode, juce::String message)
{
    return { exitCode, std::move (message) };
}

// Only regular files are opened: a FIFO would wait for a writer for good and
// a device would never end.
juce::String inputKindProblem (const juce::File& file)
{
    // Asked before the gate opens the file, so the message can tell a missing file, a folder and a
    // device apart. An empty result means the input may be opened.
    switch (larchmere::RegularFile::kindOf (file))
    {
    case larchmere::RegularFile::Kind::missing:
        return "Input file not found: " + file.getFullPathName();
    case larchmere::RegularFile::Kind::other:
        return file.isDirectory()
                   ? "The input is a folder, not an audio file: " + file.getFullPathName()
                   : "The input is not a regular file (a FIFO, device or socket): " + file.getFullPathName();
    case larchmere::RegularFile::Kind::regularFile:
        break;
    }
    return {};
}

juce::String secondsText (juce::int64 frames, double rate)
{
    // The rate must not be zero. 72000 frames at 48000 Hz read "1.50 s".
    return juce::String (double (frames) / rate, 2) + " s";
}

// A recording cut short (a recorder that lost power, a copy that stopped
// early) still holds good audio: it is rendered as far as it goes, and the
// user is told, rather than padded with silence to the length its header
// promised. A file that holds nothing at all is refused.
juce::String shortfallText (const juce::File& in, juce::int64 held, juce::int64 declared, double rate)
{
    // With 72000 of 144000 frames held at 48000 Hz this reads "ends after 1.50 s of the 3.00 s its
    // header declares". The caller adds what happens next.
    return in.getFileName() + " ends after " + secondsText (held, rate) + " of the " + secondsText (declared, rate) +
           " its header declares";
}

// Takes no options, so a warning appears even when the user asked for quiet.
void warn (const juce::String& text)
{
    std::fprintf (stderr, "larchmere-render: %s\n", text.toRawUTF8());
    std::fflush (stderr);
}

juce::String channelText (int numChannels)
{
    // Every count other than one is called stereo, which is right only while no more than two
    // channels get this far.
    return numChannels == 1 ? "mono" : "stereo";
}

juce::String presetText (OfflineHost& host)
{
    const auto current = host.getProcessor().presetManager.getCurrentPreset().getSnapshot();
    if (current.name.isEmpty())
        return {};
    // Ends with a comma and a space so that summaryLine can put the channel text straight after
    // it, or nothing when no preset is named.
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
    // The speed figure counts the tail as well as the input, since both were processed: 480000
    // input and 96000 tail samples at 48000 Hz count as 12 s of audio.
    const auto totalSamples = stats.inputSamples + stats.tailSamples;
    auto line = juce::String ("Rendered ") + in.getFileName() + " -> " + out.getFullPathName() + ": " +
                presetText (host) + channelText (host.getNumChannels()) + " " + juce::String (juce::roundToInt (rate)) +
                " Hz, " + juce::String (double (stats.inputSamples) / rate, 2) + " s + " +
                juce::String (double (stats.tailSamples) / rate, 2) + " s tail, " + WavFileWriter::describe (format) +
                ", " + peakText (stats.peak) + ", " + juce::String (progress.elapsedSeconds(), 2) + " s (" +
                juce::String (progress.speed (totalSamples), 1) + "x realtime)";
    // A peak of exactly 1.0 is full scale and does not count as clipped. Float output is left out
    // because it can hold values above 1.0.
    if (stats.peak > 1.0f && format != OutputSampleFormat::float32)
        line << "; clipped above 0 dBFS, use --bits 32f or lower outputGain";
    return line;
}
} // namespace

juce::String FileRenderer::checkOutput (const juce::File& file, bool force)
{
    if (! file.hasFileExtension ("wav"))
        return "The output is written as WAV; give it a .wav name, not " + file.getFileName() + ".";
    // Must precede the test for an existing file, because a folder exists too: force would let it
    // through, and without force the message would wrongly suggest replacing it.
    if (file.isDirectory())
        return "The output is a folder: " + file.getFullPathName();
    if (! file.getParentDirectory().isDirectory())
        return "Output folder does not exist: " + file.getParentDirectory().getFullPathName();
    // An early answer that spares a long render. A file can still appear in the meantime, so the
    // commit is given the force option again.
    if (file.exists() && ! force)
        return "Output file already exists: " + file.getFullPathName() + " (use --force to replace it).";
    return {};
}

Outcome FileRenderer::render (const RenderOptions& options, const OfflineHost::StopRequest& stopRequested)
{
    // Settings go first, so a mistake on the command line is reported as kExitUsage before any
    // file is looked at.
    OfflineHost host;
    if (auto error = host.applySettings (options); error.isNotEmpty())
        return failed (kExitUsage, error);

    const auto in = WorkingDirectory::resolve (options.inputPath);
    const auto out = WorkingDirectory::resolve (options.outputPath);
    for (const auto* resolved : { &in, &out })
        if (resolved->error.isNotEmpty())
            return failed (kExitFailed, resolved->error);
    const auto& inFile = in.file;
    const auto& outFile = out.file;
    if (auto error = checkOutput (outFile, options.force); error.isNotEmpty())
        return failed (kExitFailed, error);

    if (auto error = inputKindProblem (inFile); error.isNotEmpty())
        return failed (kExitFailed, error);
    auto input = AudioFileGate::open (inFile);
    if (input.reader == nullptr)
        return failed (kExitFailed, input.error);
    // Only a reference: input owns the reader, and input.stream points to the stream inside it, so
    // input has to live until the last check below.
    auto& reader = *input.reader;
    if (input.frames < input.declaredFrames)
    {
        const auto shortfall = shortfallText (inFile, input.frames, input.declaredFrames, reader.sampleRate);
        // Reached only when the header declares more than the file holds, so the shortfall text
        // fits both the refusal and the warning.
        if (input.frames == 0)
            return failed (kExitFailed, shortfall + "; there is nothing to render.");
        warn (shortfall + "; rendering " + secondsText (input.frames, reader.sampleRate));
    }

    const auto numChannels = int (reader.numChannels);
    if (auto error = host.prepare (reader.sampleRate, numChannels, options.blockSize, options.bpm); error.isNotEmpty())
        return failed (kExitFailed, error);

    // Opened only after the input and the host have been accepted, so a refused input never gets
    // as far as starting an output.
    WavFileWriter writer (outFile);
    if (auto error = writer.open (reader.sampleRate, numChannels, options.sampleFormat); error.isNotEmpty())
        return failed (kExitFailed, error);

    // Used only for the progress total, for example 480000 + 96000 samples with a 2 s tail at
    // 48000 Hz. The host receives options.tailSeconds itself.
    const auto expectedTail = options.tailSeconds.value_or (host.getProcessor().getTailLengthSeconds());
    ProgressReporter progress (ProgressReporter::styleForStderr (options.quiet),
                               reader.sampleRate,
                               input.frames + juce::int64 (expectedTail * reader.sampleRate));

    // The source callback returns nothing and cannot stop the render, so it records a failure
    // here. The read stands left of the "or", so later blocks are still read and one failure stays
    // recorded.
    bool readFailed = false;
    const auto stats = host.render (
        input.frames,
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
    // The reader can report success while filling missing samples with zeros, so the stream is
    // also asked whether it ran short. This has to come before the commit, or a partly silent
    // result would replace the target.
    if (readFailed || input.stream->hasFallenShort())
        return failed (kExitFailed, "Couldn't read all of the input file " + inFile.getFullPathName());
    if (auto error = writer.commit (options.force); error.isNotEmpty())
        return failed (kExitFailed, error);

    progress.finish (summaryLine (inFile, outFile, host, stats, options.sampleFormat, progress));
    return {};
}

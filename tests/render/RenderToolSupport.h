#pragma once

// Helpers for the larchmere-render tests: a scratch folder per test, WAV
// files in and out, and running the built tool as a child process.

#include "helpers/Emulator.h"
#include "helpers/JuceTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace larchmere::test
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
    bool finishedInTime = true;
};

inline bool startTool (juce::ChildProcess& process, const juce::StringArray& arguments)
{
    return process.start (builtProgramCommand (LARCHMERE_RENDER_TOOL, arguments),
                          juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
}

inline ToolRun runTool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    ToolRun run;
    if (! startTool (process, arguments))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = int (process.getExitCode());
    return run;
}

// Runs the tool and kills it if it has not finished within `timeoutMs`, for
// inputs that could leave it hanging. Its output must fit in the pipe's
// buffer, as the tool's messages do.
inline ToolRun runToolWithin (const juce::StringArray& arguments, int timeoutMs)
{
    juce::ChildProcess process;
    ToolRun run;
    if (! startTool (process, arguments))
        return run;
    run.finishedInTime = process.waitForProcessToFinish (timeoutMs);
    if (! run.finishedInTime)
        process.kill();
    run.output = process.readAllProcessOutput();
    run.exitCode = run.finishedInTime ? int (process.getExitCode()) : -1;
    return run;
}

struct WavContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents contents;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return contents;
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = reader->bitsPerSample;
    contents.audio.setSize (int (reader->numChannels), int (reader->lengthInSamples));
    reader->read (&contents.audio, 0, int (reader->lengthInSamples), 0, true, true);
    return contents;
}

inline void writeAudio (juce::AudioFormat& format,
                        const juce::File& file,
                        const juce::AudioBuffer<float>& audio,
                        double sampleRate,
                        int bitsPerSample)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, unsigned (audio.getNumChannels()), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 32)
{
    juce::WavAudioFormat wav;
    writeAudio (wav, file, audio, sampleRate, bits);
}

// A scratch folder per test, removed afterwards.
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initialiseJuce();
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("larchmere-render-test", "", false);
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder;
};
} // namespace larchmere::test

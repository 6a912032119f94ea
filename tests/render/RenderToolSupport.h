#pragma once

// Helpers for the larchmere-render tests: a scratch folder per test, WAV
// files in and out, and running the built tool as a child process.

#include "helpers/ChildRun.h"
#include "helpers/Emulator.h"
#include "helpers/JuceTestSupport.h"
#include "helpers/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace larchmere::test
{
// The longest any ordinary run of the tool may take here (the demo, a
// screenshot) before it counts as hung; a test whose input could leave the
// tool hanging gives a shorter bound of its own.
constexpr int kToolBoundMs = 60000;

// The built tool with `arguments`, as the words of a command.
inline juce::StringArray toolCommand (const juce::StringArray& arguments = {})
{
    return builtProgram (LARCHMERE_RENDER_TOOL, arguments);
}

// Runs the tool; one still running after `timeoutMs` is killed and its run
// says so (finishedInTime false, exit code -1).
inline ChildRun runToolWithin (const juce::StringArray& arguments, int timeoutMs)
{
    auto run = runChild (toolCommand (arguments), timeoutMs);
    if (! run.finishedInTime)
        run.output << "\n(killed: still running after " << timeoutMs / 1000 << " s)";
    return run;
}

inline ChildRun runTool (const juce::StringArray& arguments)
{
    return runToolWithin (arguments, kToolBoundMs);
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
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, unsigned (audio.getNumChannels()), bitsPerSample, {}, 0));
    // The writer owns the stream only once it has been created; until then the unique_ptr must
    // keep it, hence the release after this check.
    ASSERT_NE (writer, nullptr);
    stream.release();
    // The writer's destructor completes the header, so the file is readable once this function
    // returns.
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
    void SetUp() override { initialiseJuce(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::String path (const juce::String& name) const { return file (name).getFullPathName(); }

    // Sorted because directory order is unspecified, letting tests compare whole lists; subfolders
    // are left out.
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    const ScratchFolder scratch { "render" };
    const juce::File folder = scratch.folder;
};
} // namespace larchmere::test

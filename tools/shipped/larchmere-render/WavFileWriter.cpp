#include "WavFileWriter.h"

#include "OutputFileMessages.h"

WavFileWriter::WavFileWriter (const juce::File& target)
    : output (target, OutputFileMessages::temporaryPrefixFor (target))
{
}

int WavFileWriter::bitsPerSample (OutputSampleFormat format) noexcept
{
    switch (format)
    {
    case OutputSampleFormat::int16:
        return 16;
    case OutputSampleFormat::int24:
        return 24;
    case OutputSampleFormat::float32:
        return 32; // JUCE's WAV writer stores 32-bit samples as IEEE floats
    }
    return 24;
}

juce::String WavFileWriter::describe (OutputSampleFormat format)
{
    return format == OutputSampleFormat::float32 ? "32-bit float" : juce::String (bitsPerSample (format)) + "-bit";
}

juce::String WavFileWriter::open (double sampleRate, int numChannels, OutputSampleFormat format)
{
    if (! output.open())
        return OutputFileMessages::openFailed (output.getTarget());

    auto stream = output.releaseStream();
    juce::WavAudioFormat wav;
    writer.reset (
        wav.createWriterFor (stream.get(), sampleRate, unsigned (numChannels), bitsPerSample (format), {}, 0));
    if (writer == nullptr)
        return "Couldn't write a WAV file at " + juce::String (sampleRate) + " Hz with " + juce::String (numChannels) +
               " channels.";
    juce::ignoreUnused (stream.release()); // now owned by the writer
    return {};
}

bool WavFileWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    // Also false before open() has succeeded and after commit().
    return writer != nullptr && writer->writeFromAudioSampleBuffer (block, 0, numSamples);
}

juce::String WavFileWriter::commit (bool replaceExisting)
{
    if (writer == nullptr)
        return "Couldn't write " + output.getTarget().getFullPathName();

    // flush() completes the WAV header; a write that failed on the way, the
    // header's included, is in the output's record and fails the commit.
    const auto flushed = writer->flush();
    writer.reset();
    if (! flushed)
        return "Couldn't write " + output.getTarget().getFullPathName() + ". The disk may be full.";
    return OutputFileMessages::committed (output, output.commit (replaceExisting));
}

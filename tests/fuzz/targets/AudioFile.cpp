// An input audio file for larchmere-render as it might arrive from a
// recorder that lost power, a copy cut short or someone who means harm. The
// gate either refuses it with a message, or promises a number of frames in
// a format the plug-in runs at; the framework's reader must then deliver
// those frames from the file's own bytes, never from past their end.

#include "fuzz/targets/FuzzSupport.h"

#include "AudioFileGate.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using larchmere::fuzz::require;

constexpr int kBlockFrames = 4096;

// A FLAC frame of a few bytes can stand for 65535 samples of one value, so a
// small input may promise millions of frames; the first ones are enough to
// show the reader keeps the promise.
constexpr juce::int64 kMaxFramesRead = 1 << 16;

constexpr int kSeedFrames = 300;

juce::AudioBuffer<float> seedAudio (int numChannels)
{
    juce::AudioBuffer<float> audio (numChannels, kSeedFrames);
    juce::Random random (3);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < kSeedFrames; ++i)
            audio.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

std::string encoded (juce::AudioFormat& format, int numChannels, int bits, const juce::StringPairArray& metadata = {})
{
    // The writers complete a file only as they are destroyed, and destroy
    // their stream with them; the block outlives both.
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                    48000.0,
                                    unsigned (numChannels),
                                    bits,
                                    metadata,
                                    0));
        require (writer != nullptr, "seed writer made");
        const auto audio = seedAudio (numChannels);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto input = AudioFileGate::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                      juce::File ("/fuzzed/input.wav"));
    if (input.reader == nullptr)
    {
        require (input.error.isNotEmpty(), "a refused file is refused with a message");
        return 0;
    }

    auto& reader = *input.reader;
    require (reader.numChannels == 1 || reader.numChannels == 2, "mono or stereo");
    require (LarchmereEffectsAudioProcessor::isSupportedSampleRate (reader.sampleRate), "a rate the plug-in runs at");
    require (input.frames >= 0 && input.frames <= input.declaredFrames, "no more frames than the header declares");
    require (input.frames <= reader.lengthInSamples, "no more frames than the reader has");

    juce::AudioBuffer<float> block (int (reader.numChannels), kBlockFrames);
    const auto toRead = juce::jmin (input.frames, kMaxFramesRead);
    for (juce::int64 position = 0; position < toRead; position += kBlockFrames)
    {
        const auto numFrames = int (juce::jmin (juce::int64 (kBlockFrames), toRead - position));
        require (reader.read (&block, 0, numFrames, position, true, true), "the promised frames read");
    }
    require (! input.stream->hasFallenShort(), "the reader never reads past the samples the file holds");
    return 0;
}

std::vector<std::string> larchmereFuzzSeeds()
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    auto withMetadata = juce::WavAudioFormat::createBWAVMetadata ("Scene 12 take 3",
                                                                  "Field recorder",
                                                                  "FR-0001",
                                                                  juce::Time (2026, 11, 14, 19, 48),
                                                                  0,
                                                                  "A=PCM,F=48000");

    std::vector<std::string> seeds;
    seeds.push_back (encoded (wav, 2, 16));
    seeds.push_back (encoded (wav, 1, 24, withMetadata));
    seeds.push_back (encoded (wav, 2, 32));
    seeds.push_back (encoded (wav, 1, 8));
    seeds.push_back (encoded (aiff, 2, 16));
    seeds.push_back (encoded (aiff, 1, 24));
    seeds.push_back (encoded (flac, 2, 16));
    seeds.push_back (encoded (flac, 1, 24));

    // A recording cut short: the first WAV without its last hundred frames.
    auto cut = seeds.front();
    cut.resize (cut.size() - 100 * 4);
    seeds.push_back (cut);
    return seeds;
}

/*
 * Turns an input file into a reader for the renderer, or into a message saying why it is refused.
 * The format checks look at the source in turn until one recognises it and describes it as a
 * layout, which must then pass the channel and rate limits. Only after that does the framework get
 * a reader, over a stream that puts a header rebuilt from the layout in front of the file's audio
 * data. Each refusal comes back as an Input with its error set.
 */
#include "AudioFileGate.h"

#include "AiffFileCheck.h"
#include "FlacFileCheck.h"
#include "WavFileCheck.h"

#include "processor/LarchmereEffectsAudioProcessor.h"
#include "state/RegularFile.h"
#include "state/RegularFileInputStream.h"

namespace
{
using Input = AudioFileGate::Input;
using Verdict = AudioFileLayout::Verdict;

constexpr int kMaxChannels = 2;

// Which check recognised the file; it selects both the rebuilt header and the JUCE format that
// decodes it.
enum class Container
{
    wav,
    aiff,
    flac
};

// Builds a fresh Input holding nothing but the error, so no half-filled reader or frame count
// leaves with a refusal.
Input refused (juce::String error)
{
    Input input;
    input.error = std::move (error);
    return input;
}

// Damaged and unsupported files carry the check's own description in layout.problem; an
// unrecognised file gets the general message after the switch.
juce::String refusalText (const AudioFileLayout& layout, const juce::File& file)
{
    const auto path = file.getFullPathName();
    switch (layout.verdict)
    {
    case Verdict::damaged:
        return "The input file is damaged: " + path + " (" + layout.problem + ").";
    case Verdict::unsupportedEncoding:
        return "Unsupported audio encoding in " + path + ": " + layout.problem +
               " (use 8, 16, 24 or 32-bit PCM, 32-bit float or FLAC).";
    case Verdict::notRecognised:
    case Verdict::readable:
        break;
    }
    return "Unsupported audio format: " + path + " (use WAV, AIFF or FLAC).";
}

// What the framework's reader would do with the file, checked first.
juce::String formatProblem (const AudioFileLayout& layout)
{
    // Tested before the rate, so a file that fails both is reported for its channels.
    if (layout.numChannels > kMaxChannels)
        return "The input has " + juce::String (layout.numChannels) +
               " channels; only mono and stereo files can be rendered.";
    if (! LarchmereEffectsAudioProcessor::isSupportedSampleRate (layout.sampleRate))
        return AudioFileGate::unsupportedRateText (layout.sampleRate);
    return {};
}

std::unique_ptr<juce::AudioFormatReader> createReader (Container container, std::unique_ptr<SplicedInputStream> stream)
{
    std::unique_ptr<juce::AudioFormat> format;
    switch (container)
    {
    case Container::wav:
        format = std::make_unique<juce::WavAudioFormat>();
        break;
    case Container::aiff:
        format = std::make_unique<juce::AiffAudioFormat>();
        break;
    case Container::flac:
        format = std::make_unique<juce::FlacAudioFormat>();
        break;
    }
    // The reader takes over the stream; passing true makes JUCE delete it if no reader can be
    // created, so the released pointer does not leak.
    return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true));
}

// Compares the framework's reading of the header with the layout the checks approved. The rate
// must match exactly, so a check has to round a rate the way the framework's reader does.
bool readerAgrees (const juce::AudioFormatReader& reader, const AudioFileLayout& layout)
{
    return int (reader.numChannels) == layout.numChannels && juce::exactlyEqual (reader.sampleRate, layout.sampleRate);
}
} // namespace

// The limits come from the processor's constants, the same class that decides which rates are
// supported.
juce::String AudioFileGate::unsupportedRateText (double rate)
{
    return "The input's sample rate of " + juce::String (rate, 0) + " Hz is not supported; the plug-in runs at " +
           juce::String (int (LarchmereEffectsAudioProcessor::kMinSampleRate)) + " to " +
           juce::String (int (LarchmereEffectsAudioProcessor::kMaxSampleRate)) + " Hz.";
}

Input AudioFileGate::open (const juce::File& file)
{
    auto opened = std::make_unique<larchmere::RegularFile> (file);
    if (! opened->isOpen())
        return refused ("Couldn't read the input file " + file.getFullPathName());
    return open (std::make_unique<larchmere::RegularFileInputStream> (std::move (opened)), file);
}

// Takes ownership of the source; file is used only to name the input in messages.
Input AudioFileGate::open (std::unique_ptr<juce::InputStream> source, const juce::File& file)
{
    auto container = Container::wav;
    auto layout = WavFileCheck::read (*source);
    // Only notRecognised moves on to the next format. A damaged or unsupported WAV keeps its
    // verdict, so its specific message is not lost to a later check.
    if (layout.verdict == Verdict::notRecognised)
    {
        container = Container::aiff;
        layout = AiffFileCheck::read (*source);
    }
    if (layout.verdict == Verdict::notRecognised)
    {
        container = Container::flac;
        layout = FlacFileCheck::read (*source);
    }
    if (layout.verdict != Verdict::readable)
        return refused (refusalText (layout, file));
    if (auto problem = formatProblem (layout); problem.isNotEmpty())
        return refused (problem);

    Input input;
    input.declaredFrames = layout.declaredFrames;
    // Limits the count to what the file holds: 48000 frames declared but 30000 held gives 30000.
    // For FLAC it stays 0 until the reader has been created.
    input.frames = container == Container::flac ? 0 : juce::jmin (layout.declaredFrames, layout.heldFrames);

    juce::MemoryBlock header;
    // Everything from the audio data to the end of the file, which FLAC keeps. WAV and AIFF narrow
    // it to whole frames, for example 30000 frames of 4 bytes make 120000, so chunks after the
    // audio stay out. It is computed here because source is moved away below.
    auto rangeLength = source->getTotalLength() - layout.dataStart;
    switch (container)
    {
    case Container::wav:
        header = WavFileCheck::canonicalHeader (layout, input.frames);
        rangeLength = input.frames * layout.bytesPerFrame();
        break;
    case Container::aiff:
        header = AiffFileCheck::canonicalHeader (layout, input.frames);
        rangeLength = input.frames * layout.bytesPerFrame();
        break;
    case Container::flac:
        header = FlacFileCheck::canonicalHeader (layout);
        break;
    }

    auto stream =
        std::make_unique<SplicedInputStream> (std::move (source), std::move (header), layout.dataStart, rangeLength);
    // A plain pointer, taken before ownership passes to the reader; it is valid only while
    // input.reader lives.
    input.stream = stream.get();
    input.reader = createReader (container, std::move (stream));
    // The null test has to come first, since readerAgrees dereferences the reader.
    if (input.reader == nullptr || ! readerAgrees (*input.reader, layout))
        return refused ("The input file is damaged: " + file.getFullPathName() + " (its audio cannot be decoded).");

    if (container == Container::flac)
    {
        // The reader has counted the frames that decode. A header count of
        // zero means the encoder did not know it.
        const auto decoded = input.reader->lengthInSamples;
        // With 1000 frames declared and 900 decoded, frames becomes 900 while declaredFrames stays
        // 1000, so the shortfall remains visible. With 0 declared, both become 900.
        input.frames = layout.declaredFrames > 0 ? juce::jmin (layout.declaredFrames, decoded) : decoded;
        input.declaredFrames = layout.declaredFrames > 0 ? layout.declaredFrames : decoded;
    }
    return input;
}

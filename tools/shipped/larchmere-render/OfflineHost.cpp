/*
 * Drives the processor through a complete offline pass. The calls go in order: applySettings(),
 * prepare(), then render(), which needs the buffer and rate that prepare() sets up. Each block is
 * filled by the source, processed in place in the one shared buffer, measured for peak and handed
 * to the sink; after the input the same path runs on silence for the tail. A stop request or a
 * refused block ends the pass early, with the Stats gathered so far.
 */
#include "OfflineHost.h"

#include "ParameterAssignment.h"
#include "PresetChooser.h"
#include "TailDetector.h"

OfflineHost::OfflineHost() : processor (std::make_unique<LarchmereEffectsAudioProcessor>()) {}

OfflineHost::~OfflineHost()
{
    if (prepared)
        processor->releaseResources();
    // `playHead` is declared after `processor` and so is destroyed before it; detaching keeps the
    // processor from holding a dangling pointer while it is torn down.
    processor->setPlayHead (nullptr);
}

juce::String OfflineHost::applySettings (const RenderOptions& options)
{
    // The first error returns at once, and settings applied before it stay applied.
    if (options.preset.isNotEmpty())
        if (auto error = PresetChooser::apply (processor->presetManager, options.preset); error.isNotEmpty())
            return error;

    for (const auto& [id, valueText] : options.assignments)
    {
        const auto result = ParameterAssignment::parse (processor->parameters, id, valueText);
        if (result.error.isNotEmpty())
            return result.error;
        ParameterAssignment::apply (*result.parameter, result.plainValue);
    }

    // A host delivers the processor's pending message-thread work (such as
    // keeping the IN and bypass switches in step) before playback starts.
    processor->applyPendingCoupling();
    return {};
}

juce::String OfflineHost::prepare (double newSampleRate, int newNumChannels, int newBlockSize, double bpm)
{
    const auto set = newNumChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // Any count other than 1 was given a stereo layout above, so the count itself is tested first;
    // six channels would otherwise be tried as stereo.
    if (newNumChannels < 1 || newNumChannels > 2 || ! processor->setBusesLayout (layout))
        return "The plug-in cannot process " + juce::String (newNumChannels) + " channels; use a mono or stereo file.";
    if (! LarchmereEffectsAudioProcessor::isSupportedSampleRate (newSampleRate))
        return "The plug-in cannot run at " + juce::String (newSampleRate, 0) + " Hz.";

    // Members change only after both checks have passed.
    sampleRate = newSampleRate;
    numChannels = newNumChannels;
    blockSize = newBlockSize;
    block.setSize (numChannels, blockSize);
    playHead.prepare (sampleRate, bpm);

    // Play head, offline mode, rate and block size are all in place before prepareToPlay(), so the
    // processor can consult them while it prepares.
    processor->setPlayHead (&playHead);
    processor->setNonRealtime (true);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    return {};
}

// The view shares the samples of `block`, so the output replaces the input there. The play head
// advances only afterwards: during the call it still points at the block's first sample.
void OfflineHost::processBlock (int numSamples)
{
    // The processor sees a buffer exactly as long as this block, as from a host.
    juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, numSamples);
    processor->processBlock (view, midi);
    playHead.advance (numSamples);
}

OfflineHost::Stats OfflineHost::render (juce::int64 inputLength,
                                        const BlockSource& source,
                                        const BlockSink& sink,
                                        std::optional<double> tailSeconds,
                                        const ProgressCallback& progress,
                                        const StopRequest& stopRequested)
{
    Stats stats;
    jassert (prepared);

    // Takes the peak from just the samples that go to the sink, so trimmed tail audio does not
    // count.
    auto deliver = [&] (int numSamples)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            stats.peak = juce::jmax (stats.peak, block.getMagnitude (channel, 0, numSamples));
        if (! sink (block, numSamples))
            stats.sinkFailed = true;
        return ! stats.sinkFailed;
    };

    for (juce::int64 position = 0; position < inputLength; position += blockSize)
    {
        if (stopRequested())
        {
            stats.stopped = true;
            return stats;
        }
        // The last block may be shorter: 1000 frames in blocks of 512 run as 512 and 488.
        const auto numSamples = int (juce::jmin (juce::int64 (blockSize), inputLength - position));
        source (block, position, numSamples);
        processBlock (numSamples);
        if (! deliver (numSamples))
            return stats;
        stats.inputSamples += numSamples;
        progress (stats.inputSamples, false);
    }

    // After the input: silence in, echoes out, until the tail is over.
    TailDetector detector;
    detector.prepare (sampleRate, tailSeconds.value_or (processor->getTailLengthSeconds()));
    // Half a second at 44100 Hz is 22050 samples, and a requested tail of 0 skips the loop
    // altogether. Without a request this value is unused and the detector ends the loop.
    const auto fixedTail = juce::int64 (std::llround (tailSeconds.value_or (0.0) * sampleRate));
    while (tailSeconds ? stats.tailSamples < fixedTail : ! detector.isFinished())
    {
        if (stopRequested())
        {
            stats.stopped = true;
            return stats;
        }
        auto numSamples = blockSize;
        if (tailSeconds)
            numSamples = int (juce::jmin (juce::int64 (blockSize), fixedTail - stats.tailSamples));
        // The buffer still holds the previous output, which would be fed back in as input if it
        // were not cleared.
        block.clear();
        processBlock (numSamples);
        // The detector looks at the whole processed block and says how many samples to keep. That
        // can be none, in which case nothing is delivered but the loop goes on until the detector
        // has finished.
        if (! tailSeconds)
            numSamples = detector.samplesToKeep (block, numSamples);
        if (numSamples > 0 && ! deliver (numSamples))
            return stats;
        stats.tailSamples += numSamples;
        progress (stats.inputSamples + stats.tailSamples, true);
    }
    return stats;
}

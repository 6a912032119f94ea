#pragma once

// A long offline run of the whole processor under the worst a session can
// do to it: feedback at 100 %, every other parameter moved at random every
// block, a program change every few seconds, host blocks of random size, and
// bursts of noise between long silences (the silences are where decaying
// echoes would turn into denormals). It counts non-finite output and the
// peak, and measures the processing cost and the process's resident memory
// for every minute of audio. Shared by the short soak test and the long
// soak benchmark.

#include "helpers/ThreadCpuTime.h"
#include "processor/LarchmereEffectsAudioProcessor.h"
#include "state/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace larchmere::test
{
struct SoakMinute
{
    int minute = 0;           // 1 for the first minute of audio
    double cpuSeconds = 0.0;  // processing time of that minute, this thread only
    double residentMiB = 0.0; // the process's resident memory at its end
    float peak = 0.0f;        // largest output sample of that minute
};

struct SoakResult
{
    double audioSeconds = 0.0;
    long nonFiniteSamples = 0;
    float peak = 0.0f;
};

class SoakSession
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kMaxBlock = 1024;
    static constexpr double kProgramChangeSeconds = 7.0;
    static constexpr double kBurstEverySeconds = 8.0;
    static constexpr double kBurstSeconds = 0.5;
    static constexpr float kBurstLevel = 0.5f;
    static constexpr float kFullFeedback = 100.0f;

    explicit SoakSession (juce::int64 seed) : random (seed)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (kSampleRate, kMaxBlock);
        processor.prepareToPlay (kSampleRate, kMaxBlock);
        holdFeedbackAndEngage();
    }

    SoakResult run (double seconds, const std::function<void (const SoakMinute&)>& onMinute = {})
    {
        SoakResult result;
        const auto total = juce::int64 (seconds * kSampleRate);
        const auto samplesPerMinute = juce::int64 (60.0 * kSampleRate);
        const auto programEvery = juce::int64 (kProgramChangeSeconds * kSampleRate);
        juce::AudioBuffer<float> buffer (2, kMaxBlock);
        juce::MidiBuffer midi;
        SoakMinute minute;
        auto minuteStart = threadCpuSeconds();

        for (juce::int64 done = 0; done < total;)
        {
            const auto n = int (std::min<juce::int64> (1 + random.nextInt (kMaxBlock), total - done));
            fillInput (buffer, n, done);
            automateEveryParameter();
            if ((done + n) / programEvery != done / programEvery)
            {
                processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
                holdFeedbackAndEngage();
            }

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
            processor.processBlock (block, midi);
            measure (block, result, minute);

            const auto before = done;
            done += n;
            if (done / samplesPerMinute != before / samplesPerMinute || done == total)
            {
                const auto now = threadCpuSeconds();
                // The minute that just ended; the last one may be short.
                minute.minute = done == total ? int ((done + samplesPerMinute - 1) / samplesPerMinute)
                                              : int (done / samplesPerMinute);
                minute.cpuSeconds = now - minuteStart;
                minute.residentMiB = residentMiB();
                if (onMinute)
                    onMinute (minute);
                minute.peak = 0.0f;
                minuteStart = now;
            }
        }
        result.audioSeconds = double (total) / kSampleRate;
        return result;
    }

    static double residentMiB()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return double (resident) * double (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    LarchmereEffectsAudioProcessor processor;

private:
    void setPlain (const char* id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // The loop stays at full feedback and the echo stays engaged for the
    // whole run; a program change would otherwise lower it.
    void holdFeedbackAndEngage()
    {
        setPlain (ParameterIds::delayFeedback, kFullFeedback);
        setPlain (ParameterIds::delayOn, 1.0f);
        setPlain (ParameterIds::masterBypass, 0.0f);
    }

    void automateEveryParameter()
    {
        for (auto* p : processor.presetManager.getRangedParameters())
        {
            const auto& id = p->getParameterID();
            if (id != ParameterIds::delayFeedback && id != ParameterIds::delayOn && id != ParameterIds::masterBypass)
                p->setValueNotifyingHost (random.nextFloat());
        }
    }

    void fillInput (juce::AudioBuffer<float>& buffer, int n, juce::int64 start)
    {
        const auto burstEvery = juce::int64 (kBurstEverySeconds * kSampleRate);
        const auto burstLength = juce::int64 (kBurstSeconds * kSampleRate);
        for (int i = 0; i < n; ++i)
        {
            const auto inBurst = (start + i) % burstEvery < burstLength;
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, inBurst ? kBurstLevel * (2.0f * random.nextFloat() - 1.0f) : 0.0f);
        }
    }

    static void measure (const juce::AudioBuffer<float>& block, SoakResult& result, SoakMinute& minute)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto y = block.getSample (c, i);
                if (! std::isfinite (y))
                {
                    ++result.nonFiniteSamples;
                    continue;
                }
                result.peak = std::max (result.peak, std::abs (y));
                minute.peak = std::max (minute.peak, std::abs (y));
            }
    }

    juce::Random random;
};
} // namespace larchmere::test

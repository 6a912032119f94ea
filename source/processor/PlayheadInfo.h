#pragma once

// What the audio path needs to know about the host's transport, read once per
// block. Hosts that give no play head, or no tempo, get 120 bpm so synced
// delay times still land on a musical length.

#include <juce_audio_processors/juce_audio_processors.h>

namespace larchmere
{
struct PlayheadInfo
{
    static constexpr double kFallbackBpm = 120.0;

    double bpm = kFallbackBpm;
    double ppqPosition = 0.0;
    bool isPlaying = false;

    // Never allocates: AudioPlayHead::getPosition returns its answer by value.
    static PlayheadInfo fromPlayHead (juce::AudioPlayHead* playHead) noexcept;
};
} // namespace larchmere

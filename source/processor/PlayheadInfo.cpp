#include "processor/PlayheadInfo.h"

namespace larchmere
{
PlayheadInfo PlayheadInfo::fromPlayHead (juce::AudioPlayHead* playHead) noexcept
{
    PlayheadInfo info;
    if (playHead == nullptr)
        return info;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return info;

    if (const auto bpm = position->getBpm(); bpm.hasValue() && *bpm > 0.0)
        info.bpm = *bpm;

    // The playing flag only means something next to a musical position.
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue())
    {
        info.ppqPosition = *ppq;
        info.isPlaying = position->getIsPlaying();
    }
    return info;
}
} // namespace larchmere

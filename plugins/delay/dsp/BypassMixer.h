#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelm::plugins::kelmdelay
{
/** Switches between the processed block and a copy of its input with a linear crossfade
    (model::bypassFadeSeconds), so bypass never clicks and the engine can keep running underneath. */
class BypassMixer
{
public:
    /** Allocates the dry copy (only when its size changes) and starts fully active. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Copies the block's input before it is processed, unless the block will play fully
        processed and need no copy. */
    void captureDry (const juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    /** Blends the processed block toward the dry copy while bypassed, and back when not. */
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    /** No crossfade runs nor would start: a block leaves the mixer as it is. */
    bool isSettled (bool bypassed) const noexcept { return ! gain.isSmoothing() && gain.getTargetValue() == targetFor (bypassed); }

private:
    static float targetFor (bool bypassed) noexcept { return bypassed ? 0.0f : 1.0f; }

    juce::SmoothedValue<float> gain { 1.0f };
    juce::AudioBuffer<float> dry;
};
} // namespace kelm::plugins::kelmdelay

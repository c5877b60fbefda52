/*
 * Crossfades each block between its processed output and a dry copy of its input: prepare sets the
 * ramp, and per block captureDry runs before the engine and process after it.
 */
#include "BypassMixer.h"

#include "DelayModel.h"

namespace kelm::plugins::kelmdelay
{
void BypassMixer::prepare (double sampleRate, int maxBlockSize)
{
    gain.reset ((int) std::floor (model::bypassFadeSeconds * sampleRate));
    gain.setCurrentAndTargetValue (1.0f);
    if (dry.getNumChannels() != 2 || dry.getNumSamples() != maxBlockSize)
        dry.setSize (2, maxBlockSize);
}

void BypassMixer::captureDry (const juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    // An active mixer with no fade running leaves the block as processed, so the copy is skipped;
    // while bypassed or fading, the dry input is kept.
    if (! bypassed && isSettled (false))
        return;
    const auto channels = juce::jmin (buffer.getNumChannels(), 2);
    const auto samples = juce::jmin (buffer.getNumSamples(), dry.getNumSamples());
    for (int channel = 0; channel < channels; ++channel)
        dry.copyFrom (channel, 0, buffer, channel, 0, samples);
}

void BypassMixer::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    gain.setTargetValue (targetFor (bypassed));
    if (isSettled (false))
        return;

    const auto channels = juce::jmin (buffer.getNumChannels(), 2);
    const auto samples = juce::jmin (buffer.getNumSamples(), dry.getNumSamples());
    for (int i = 0; i < samples; ++i)
    {
        const auto x = gain.getNextValue();
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            // Gain runs from 1 (processed) to 0 (dry): at x = 0.25 the sample is 0.75 dry plus
            // 0.25 processed.
            out[i] = (1.0f - x) * dry.getSample (channel, i) + x * out[i];
        }
    }
}
} // namespace kelm::plugins::kelmdelay

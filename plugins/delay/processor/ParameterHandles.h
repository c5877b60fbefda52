#pragma once

#include "plugins/delay/dsp/DelayModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The delay's parameters, looked up once by the model's IDs. Binding fails loudly: an ID the
    tree lacks, or whose parameter has another type than its kind, throws std::logic_error naming
    it, so a misspelt ID stops the plug-in at start-up in every build instead of reading 0. */
class ParameterHandles
{
public:
    struct Handle
    {
        juce::RangedAudioParameter& parameter;
        /** The tree's value in the parameter's own units: what the audio thread reads. */
        const std::atomic<float>& value;

        float load() const noexcept { return value.load(); }
        const juce::String& id() const noexcept { return parameter.paramID; }
    };

    explicit ParameterHandles (juce::AudioProcessorValueTreeState& tree);

    const Handle& operator[] (const model::Parameter& parameter) const noexcept
    {
        return handles[model::indexOf (parameter)];
    }

    /** Every parameter's value as the audio thread reads it. */
    model::Values load() const noexcept;

private:
    std::array<Handle, model::parameters.size()> handles;
};
} // namespace kelm::plugins::kelmdelay

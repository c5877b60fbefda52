#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The delay's parameters, looked up once by the model's IDs. Binding fails loudly: an ID the
    tree lacks, or whose parameter has another type, throws std::logic_error naming it, so a
    misspelt ID stops the plug-in at start-up in every build instead of reading 0. */
struct ParameterHandles
{
    template <typename Parameter>
    struct Handle
    {
        Parameter& parameter;
        /** The tree's value in the parameter's own units: what the audio thread reads. */
        const std::atomic<float>& value;

        float load() const noexcept { return value.load(); }
        const juce::String& id() const noexcept { return parameter.paramID; }
    };

    explicit ParameterHandles (juce::AudioProcessorValueTreeState& tree);

    Handle<juce::AudioParameterFloat> time;
    Handle<juce::AudioParameterChoice> sync;
    Handle<juce::AudioParameterFloat> feedback;
    Handle<juce::AudioParameterFloat> tone;
    Handle<juce::AudioParameterBool> pingpong;
    Handle<juce::AudioParameterFloat> mix;
};
} // namespace kelm::plugins::kelmdelay

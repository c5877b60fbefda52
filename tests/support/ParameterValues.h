#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Reading and setting parameters in their own units (ms, %, Hz, index, 0/1) in tests.
namespace kelm::test
{
inline juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    return *parameter;
}

inline float valueOf (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto& parameter = parameterOf (tree, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline void setValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    auto& parameter = parameterOf (tree, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

/** Normalised value of every ranged parameter of the processor, by ID. */
inline std::map<juce::String, float> normalisedValues (juce::AudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

/** The normalised values a preset covers: every parameter but bypass. */
inline std::map<juce::String, float> presetValues (juce::AudioProcessor& processor)
{
    auto values = normalisedValues (processor);
    values.erase ("bypass");
    return values;
}
} // namespace kelm::test

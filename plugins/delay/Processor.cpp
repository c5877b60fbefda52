#include "Processor.h"

#include "FactoryPresets.h"
#include "ParameterLayout.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    kelm::core::ProcessorInfo delayInfo() { return { "KelmDelay", "1.0.0", 2, false }; }

    // A missing ID binds to this instead, so the audio thread never dereferences null.
    std::atomic<float> unboundValue { 0.0f };

    std::atomic<float>* bind (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        if (auto* value = parameters.getRawParameterValue (id))
            return value;
        return &unboundValue;
    }
} // namespace

Processor::Processor()
    : ProcessorBase (delayInfo(), params::createLayout(), makeFactoryPresets())
{
    auto& parameters = getStateManager().parameters;
    raw = { bind (parameters, params::ids::time),     bind (parameters, params::ids::sync),
            bind (parameters, params::ids::feedback), bind (parameters, params::ids::tone),
            bind (parameters, params::ids::pingpong), bind (parameters, params::ids::mix) };
}

Processor::~Processor() = default;

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void Processor::prepareDsp (double, int) {}

void Processor::processDsp (juce::AudioBuffer<float>&) {}
} // namespace kelm::plugins::kelmdelay

#include "ParameterLayout.h"

#include "plugins/delay/dsp/DelayModel.h"
#include "core/ParameterFactory.h"

namespace kelm::plugins::kelmdelay::params
{
using kelm::core::ParameterFactory;

namespace
{
    juce::StringArray syncLabels()
    {
        juce::StringArray labels;
        for (const auto& row : model::noteValues)
            labels.add (row.label);
        return labels;
    }

    std::unique_ptr<juce::AudioParameterFloat> makePercent (const model::FloatParameter& parameter)
    {
        return ParameterFactory::makePercent (parameter.id, model::parameterVersion, parameter.name, parameter.min,
                                              parameter.max, parameter.defaultValue);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    using namespace model;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (ParameterFactory::makeMs (time.id, parameterVersion, time.name, time.min, time.max,
                                          time.defaultValue, timeCentreMs));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { sync.id, parameterVersion },
                                                              sync.name, syncLabels(), indexOf (sync.defaultValue)));
    layout.add (makePercent (feedback));
    layout.add (ParameterFactory::makeHz (tone.id, parameterVersion, tone.name, tone.min, tone.max,
                                          tone.defaultValue, {}));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { pingpong.id, parameterVersion },
                                                            pingpong.name, pingpong.defaultValue));
    layout.add (makePercent (mix));

    return layout;
}
} // namespace kelm::plugins::kelmdelay::params

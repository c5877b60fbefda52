/*
 * Builds the parameter layout the host sees by turning each model parameter into the JUCE
 * parameter type for its kind. Parameters are added in the model's order, and every ParameterID
 * carries the same model::parameterVersion.
 */
#include "ParameterLayout.h"

#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayModel.h"

namespace kelm::plugins::kelmdelay::params
{
using kelm::core::ParameterFactory;

namespace
{
    // Labels follow the order of model::noteValues, so choice index i names row i.
    juce::StringArray noteValueLabels()
    {
        juce::StringArray labels;
        for (const auto& row : model::noteValues)
            labels.add (row.label);
        return labels;
    }

    std::unique_ptr<juce::RangedAudioParameter> make (const model::Parameter& p)
    {
        const auto version = model::parameterVersion;
        switch (p.kind)
        {
            case model::Kind::milliseconds:
                // Only milliseconds passes a centre value; hertz passes an empty one, and percent
                // takes none.
                return ParameterFactory::makeMs (p.id, version, p.name, p.min, p.max, p.defaultValue, p.centreValue);
            case model::Kind::hertz:
                return ParameterFactory::makeHz (p.id, version, p.name, p.min, p.max, p.defaultValue, {});
            case model::Kind::percent:
                return ParameterFactory::makePercent (p.id, version, p.name, p.min, p.max, p.defaultValue);
            case model::Kind::noteValue:
                return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { p.id, version }, p.name,
                                                                     noteValueLabels(), (int) p.defaultValue);
            case model::Kind::onOff:
                // The parameter starts on when the model's default is above 0.5.
                return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { p.id, version }, p.name,
                                                                   p.defaultValue > 0.5f);
        }
        return nullptr;
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* parameter : model::parameters)
        layout.add (make (*parameter));
    return layout;
}
} // namespace kelm::plugins::kelmdelay::params

/*
 * Builds the delay's parameter layout and its list of sync choices, each parameter at version 1 of
 * its ID.
 */
#include "ParameterLayout.h"

#include "core/ParameterFactory.h"

namespace kelm::plugins::kelmdelay::params
{
using kelm::core::ParameterFactory;

// The order must match noteLengthMs's table, which reads index 1 as its first length. So "1/4." at
// index 7 is 1.5 quarter notes, and "1/4T" at index 10 is two thirds of one.
juce::StringArray syncChoices()
{
    return { "off", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4.", "1/8.", "1/16.", "1/4T", "1/8T", "1/16T" };
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (ParameterFactory::makeMs (ids::time, 1, "Time", 1.0f, 2000.0f, 350.0f, 300.0f));
    // Index 0, "off", is the default, so the time starts out free.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids::sync, 1 }, "Sync",
                                                              syncChoices(), 0));

    // Built directly rather than by makePercent: the range stops at 95 % so the loop stays stable.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ids::feedback, 1 }, "Feedback", juce::NormalisableRange<float> (0.0f, 95.0f, 0.1f),
        35.0f,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float value, int) { return ParameterFactory::percentText (value); })
            .withValueFromStringFunction (ParameterFactory::valueFromText)));

    layout.add (ParameterFactory::makeHz (ids::tone, 1, "Tone", 500.0f, 20000.0f, 8000.0f, {}));
    // getSettingsInForce reads this as on when its raw value is above 0.5.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids::pingpong, 1 }, "Ping-Pong",
                                                            false));
    layout.add (ParameterFactory::makePercent (ids::mix, 1, "Mix", 25.0f));

    return layout;
}
} // namespace kelm::plugins::kelmdelay::params

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelm::plugins::kelmdelay::params
{
/** The delay's parameters as the host sees them, built from the model. */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace kelm::plugins::kelmdelay::params

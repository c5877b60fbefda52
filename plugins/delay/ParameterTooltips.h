#pragma once

#include <juce_core/juce_core.h>

/** The tooltips of the delay's controls, with the ranges printed from the model. */
namespace kelm::plugins::kelmdelay::tooltips
{
juce::String time();
juce::String sync();
juce::String feedback();
juce::String tone();
juce::String pingpong();
juce::String mix();
} // namespace kelm::plugins::kelmdelay::tooltips

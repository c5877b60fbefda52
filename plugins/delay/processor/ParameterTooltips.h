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

/** The English of one of the tooltips above; empty for any other text. */
juce::String inEnglish (const juce::String& german);
} // namespace kelm::plugins::kelmdelay::tooltips

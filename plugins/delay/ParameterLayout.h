#pragma once

#include "core/ParameterFactory.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelm::plugins::kelmdelay::params
{
/** The one place that defines the delay's parameters; everything else refers to these IDs. */
namespace ids
{
    inline constexpr const char* time = "time";
    inline constexpr const char* sync = "sync";
    inline constexpr const char* feedback = "feedback";
    inline constexpr const char* tone = "tone";
    inline constexpr const char* pingpong = "pingpong";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* bypass = kelm::core::ParameterFactory::bypassId;
} // namespace ids

/** The "sync" choices in index order; index 0 is free time. */
juce::StringArray syncChoices();

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
} // namespace kelm::plugins::kelmdelay::params

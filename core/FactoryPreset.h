#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace kelm::core
{
/** A preset compiled into a plug-in. Values are in each parameter's own units (milliseconds,
    percent, hertz, choice index, 0 or 1), applied in list order. */
struct FactoryPreset
{
    using Values = std::vector<std::pair<juce::String, float>>;

    juce::String name;
    Values values;
};
} // namespace kelm::core

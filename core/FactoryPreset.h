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

/** The presets' names in table order. */
inline juce::StringArray namesOf (const std::vector<FactoryPreset>& presets)
{
    juce::StringArray names;
    for (const auto& preset : presets)
        names.add (preset.name);
    return names;
}
} // namespace kelm::core

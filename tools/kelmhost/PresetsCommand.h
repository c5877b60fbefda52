#pragma once

#include <juce_core/juce_core.h>

namespace kelm::kelmhost
{
/** `kelmhost presets BUNDLE`: the factory presets in their order, then the user's presets. */
class PresetsCommand
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace kelm::kelmhost

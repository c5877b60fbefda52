#pragma once

#include <juce_core/juce_core.h>

namespace kelm::core
{
/** What a plug-in of the family tells the shared frame about itself. */
struct ProcessorInfo
{
    juce::String name;
    juce::String version;
    int stateVersion = 1;
    bool stereoOnly = false;
};
} // namespace kelm::core

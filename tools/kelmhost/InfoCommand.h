#pragma once

#include <juce_core/juce_core.h>

namespace kelm::kelmhost
{
/** `kelmhost info BUNDLE`: the module's factory classes, then the parameters in host order. */
class InfoCommand
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace kelm::kelmhost

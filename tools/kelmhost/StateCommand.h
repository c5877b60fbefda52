#pragma once

#include <juce_core/juce_core.h>

namespace kelm::kelmhost
{
/** `kelmhost state BUNDLE --save FILE [--preset NAME] [--set ID=VALUE]...` saves the plug-in's
    state through the VST3 interface, as a DAW saves it with a project; `--load FILE` restores
    it into a fresh instance the same way and shows every parameter's value. */
class StateCommand
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace kelm::kelmhost

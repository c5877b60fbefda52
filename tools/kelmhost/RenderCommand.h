#pragma once

#include <juce_core/juce_core.h>

namespace kelm::kelmhost
{
/** `kelmhost render BUNDLE --out FILE ...`: plays the demo phrase, an impulse or an audio file
    through the plug-in and writes the result as a WAV file, and optionally a picture of it. */
class RenderCommand
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace kelm::kelmhost

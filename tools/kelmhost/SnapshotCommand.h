#pragma once

#include <juce_core/juce_core.h>

namespace kelm::kelmhost
{
/** `kelmhost snapshot BUNDLE --out FILE.png [--scale 1|1.25|1.5|2] ...`: opens the plug-in's
    editor through the VST3 view interface on the current display, as a DAW does, lets it
    settle and writes what its window shows as a PNG image. */
class SnapshotCommand
{
public:
    static int run (const juce::StringArray& arguments);
};
} // namespace kelm::kelmhost

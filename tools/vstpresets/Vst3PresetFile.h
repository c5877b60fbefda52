#pragma once

#include <juce_core/juce_core.h>

namespace kelm::vstpresets
{
/** The VST3 preset file format (".vstpreset") that hosts list in their preset browsers: a
    header naming the audio module's class, the component's state block as one chunk, and the
    list of chunks at the end. */
class Vst3PresetFile
{
public:
    /** classId: the audio module's class ID as 32 hex digits, in the order the SDK prints it
        on this platform. componentState: exactly what the component's setState reads. */
    static juce::MemoryBlock create (const juce::String& classId, const juce::MemoryBlock& componentState);

    /** A preset's file name: the name with slashes, which no file name may hold, as hyphens. */
    static juce::String fileNameFor (const juce::String& presetName);

    static constexpr const char* fileExtension = ".vstpreset";
};
} // namespace kelm::vstpresets

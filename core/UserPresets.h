#pragma once

#include "FactoryPreset.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace kelm::core
{
/** A plug-in's user presets: one XML file each in the user's preset folder. Reads them into
    (ID, value) pairs without a parameter tree, so a tool can apply them to a plug-in it hosts
    exactly as the preset manager applies them to its own. */
class UserPresets
{
public:
    explicit UserPresets (juce::String pluginName);

    /** Not created here; the first save creates it. */
    juce::File getFolder() const;

    /** File names without their extension, in natural order ("Take 2" before "Take 10"). */
    juce::StringArray getNames() const;

    /** Where the preset of this name is kept; characters a file name cannot hold are dropped. */
    juce::File getFile (const juce::String& name) const;

    /** The values of the preset's parameters in file order, in their own units, without bypass.
        Children without an ID or a value, or with a value that is not a finite number, are
        left out. Nothing when the file is missing, unreadable or refused. */
    std::optional<std::vector<std::pair<juce::String, float>>> read (const juce::String& name) const;

    static constexpr const char* fileExtension = ".kelmpreset";

    /** Larger files are refused: a preset is a few hundred bytes, and JUCE's XML parser slows
        down sharply with many distinct names. */
    static constexpr size_t maxFileBytes = 32 * 1024;

    /** Files with more tags are refused, since JUCE's XML parser nests one call per element and
        a deep file would run out of stack. */
    static constexpr int maxTags = 512;

private:
    juce::String pluginName;
};
} // namespace kelm::core

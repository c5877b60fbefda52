#pragma once

#include "FactoryPreset.h"

#include <juce_core/juce_core.h>

namespace kelm::core
{
/** A plug-in's user presets: one XML file each in the user's preset folder. Reads them into
    (ID, value) pairs without a parameter tree, so a tool can apply them to a plug-in it hosts
    exactly as the preset manager applies them to its own. Every failure comes back as a
    sentence for the user that names the preset and says why. */
class UserPresets
{
public:
    /** formatVersion is the plug-in's state version: files from a later one are refused. */
    UserPresets (juce::String pluginName, int formatVersion);

    /** Not created here; the first save creates it. */
    juce::File getFolder() const;

    /** File names without their extension, in natural order ("Take 2" before "Take 10"). */
    juce::StringArray getNames() const;

    /** Where the preset listed under this name is kept; characters a file name cannot hold are
        dropped. */
    juce::File getFile (const juce::String& name) const;

    /** The name a preset typed as `name` is stored and listed under: the characters no file
        system takes dropped, surrounding white space trimmed. */
    static juce::String storedNameFor (const juce::String& name);

    /** Whether a stored name can name a preset on every system: it needs a letter or digit, and
        none of the device names Windows keeps for itself (CON, NUL, COM1...). */
    static juce::Result checkStoredName (const juce::String& storedName);

    /** The values of the preset's parameters in file order, in their own units, without bypass.
        Children without an ID or a value, or with a value that is not a finite number, are
        left out. Fails, with `values` untouched, when the file is missing, unreadable, not this
        plug-in's preset or from a later format. */
    juce::Result read (const juce::String& name, FactoryPreset::Values& values) const;

    /** Writes a preset under its stored name through a temporary file, so a full disk or a crash
        never leaves half a preset in place of a good one. */
    juce::Result write (const juce::String& storedName, juce::XmlElement& preset) const;

    static constexpr const char* fileExtension = ".kelmpreset";

    /** The root attribute that holds the format version, as in the host's state block. */
    static constexpr const char* formatVersionAttribute = "stateVersion";

    /** Larger files are refused: a preset is a few hundred bytes, and JUCE's XML parser slows
        down sharply with many distinct names. */
    static constexpr size_t maxFileBytes = 32 * 1024;

    /** Files with more tags are refused, since JUCE's XML parser nests one call per element and
        a deep file would run out of stack. */
    static constexpr int maxTags = 512;

private:
    juce::String pluginName;
    int formatVersion;
};
} // namespace kelm::core

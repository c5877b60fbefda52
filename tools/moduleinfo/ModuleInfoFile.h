#pragma once

#include "hosting/PluginModule.h"

#include <juce_core/juce_core.h>

namespace kelm::moduleinfo
{
/** A VST3 bundle's moduleinfo.json, as the VST3 SDK's moduleinfotool writes it: the factory's
    description, the classes it lists and the earlier plug-ins they replace, so that hosts can
    list the plug-in without loading its module. */
class ModuleInfoFile
{
public:
    /** Describes the loaded module of the bundle with that name, as that version of the module.
        Throws hosting::HostError if its compatibility description is not JSON. */
    ModuleInfoFile (const hosting::PluginModule& module, const juce::String& moduleName, const juce::String& version);

    /** The file's text, with the same line ends on every system. */
    juce::String toJson() const;

    /** Where hosts look for the file inside a bundle. */
    static juce::File locationInBundle (const juce::File& bundle);

private:
    juce::var content;
};
} // namespace kelm::moduleinfo

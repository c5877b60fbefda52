#include "UserDataFolder.h"

#include <cstdlib>

namespace kelm::core
{
namespace
{
    juce::File applicationDataFolder()
    {
       #if JUCE_LINUX
        // JUCE's lookup ignores $XDG_CONFIG_HOME; the XDG rules say a relative value is ignored.
        if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"))
            if (juce::File::isAbsolutePath (configHome))
                return juce::File (configHome);
        return juce::File ("~/.config");
       #else
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
       #endif
    }
} // namespace

juce::File userDataFolder() { return applicationDataFolder().getChildFile ("Kelm Audio"); }
} // namespace kelm::core

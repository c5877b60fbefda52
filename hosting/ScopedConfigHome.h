#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace kelm::hosting
{
/** Points $XDG_CONFIG_HOME at a fresh temporary folder for the lifetime of the object, so that
    a plug-in in this process reads and writes its per-user files there: tests never touch the
    user's own presets, and a snapshot leaves the user's remembered window size alone. */
class ScopedConfigHome
{
public:
    ScopedConfigHome()
        // The process ID keeps test processes that ctest runs side by side out of each other's way.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("kelm-config-" + juce::String ((int) getpid()) + "-", "", false))
    {
        if (const auto* previous = std::getenv ("XDG_CONFIG_HOME"))
            previousValue = previous;
        folder.createDirectory();
        setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedConfigHome()
    {
        if (previousValue.isEmpty())
            unsetenv ("XDG_CONFIG_HOME");
        else
            setenv ("XDG_CONFIG_HOME", previousValue.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    juce::String previousValue;
};
} // namespace kelm::hosting

#include "UserDataFolder.h"

#include "platform/Platform.h"

namespace kelm::core
{
juce::File userDataFolder()
{
    // Without an application-data folder the path starts at the root, as it does on Windows
    // when the shell cannot name the folder.
    const auto appData = platform::appDataFolder();
    const auto base = appData.empty() ? juce::File ("/") : juce::File (juce::String (appData));
    return base.getChildFile ("Kelm Audio");
}
} // namespace kelm::core

#include "UserDataFolder.h"

#include "ProductInfo.h"
#include "platform/Platform.h"

namespace kelm::core
{
juce::File userDataFolder()
{
    // Without an application-data folder the path starts at the root (of the current drive on
    // Windows), as it does when the shell cannot name the folder.
    const auto appData = platform::appDataFolder();
    const auto base = appData.empty() ? juce::File (juce::File::getSeparatorString())
                                      : juce::File (juce::String::fromUTF8 (appData.c_str()));
    return base.getChildFile (kelm::product::vendor);
}
} // namespace kelm::core

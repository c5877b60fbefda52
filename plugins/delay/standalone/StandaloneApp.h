#pragma once

#include "StandaloneWindow.h"
#include "TerminationSignal.h"

#include <memory>

namespace kelm::plugins::kelmdelay
{
/** KelmDelay as a program of its own: the plug-in's processor and editor in JUCE's standalone
    window, the audio input through the delay to the output. Its settings file (audio setup,
    window place, the delay's state) lies in the user's folder beside the plug-in's files. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<TerminationSignal> termination;
};
} // namespace kelm::plugins::kelmdelay

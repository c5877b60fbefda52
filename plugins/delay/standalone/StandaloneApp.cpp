#include "StandaloneApp.h"

#include "ProductInfo.h"
#include "core/UserDataFolder.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    // The key under which JUCE's standalone wrapper keeps whether the audio input is muted.
    const juce::String muteInputKey ("shouldMuteInput");
    constexpr int modalRetryMs = 100;

    juce::File settingsFile()
    {
        return core::userDataFolder().getChildFile (kelm::product::name).getChildFile ("standalone.settings");
    }
} // namespace

const juce::String StandaloneApp::getApplicationName() { return kelm::product::name; }

const juce::String StandaloneApp::getApplicationVersion() { return kelm::product::version; }

bool StandaloneApp::moreThanOneInstanceAllowed() { return true; }

void StandaloneApp::initialise (const juce::String&)
{
    // Caught before the window shows, so that no request to close it can end the process.
    termination = std::make_unique<TerminationSignal> ([this] { systemRequestedQuit(); });

    // JUCE's wrapper keeps its settings in ~/.config whatever $XDG_CONFIG_HOME says.
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    settings = std::make_unique<juce::PropertiesFile> (file, juce::PropertiesFile::Options());

    // The wrapper mutes the input until the user unmutes it, but a delay is there to process it.
    if (! settings->containsKey (muteInputKey))
        settings->setValue (muteInputKey, false);

    window = std::make_unique<StandaloneWindow> (*settings);
    window->setVisible (true);
}

void StandaloneApp::shutdown()
{
    termination.reset();
    // Every way out saves the delay's state; the window saves its place and the audio setup.
    window->pluginHolder->savePluginState();
    window.reset();
    settings->saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    // An open dialog is closed first; its closing takes a turn of the message loop.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (modalRetryMs,
                                     [] { juce::JUCEApplicationBase::getInstance()->systemRequestedQuit(); });
    else
        quit();
}
} // namespace kelm::plugins::kelmdelay

// JUCE's standalone wrapper holds main() and asks for the application here.
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new kelm::plugins::kelmdelay::StandaloneApp(); }

#pragma once

#include "gui/LookAndFeel.h"
#include "gui/Theme.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelm::plugins::kelmdelay
{
/** Tells the user, over the editor, that no audio device is open and where to choose one. It
    shows while the device manager has none, since the delay then hears and plays nothing and
    would look broken, and hides once one opens or the user dismisses it. Drawn as a panel of
    the editor it lies over, in the editor's theme. */
class NoAudioDeviceNotice : public juce::Component, private juce::ChangeListener
{
public:
    static constexpr int width = 460;
    static constexpr int height = 136;

    NoAudioDeviceNotice (juce::AudioDeviceManager& devices, const kelm::gui::Theme& theme,
                         std::function<void()> openAudioSettings);
    ~NoAudioDeviceNotice() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showWhileNoDeviceIsOpen();

    juce::AudioDeviceManager& devices;
    const kelm::gui::Theme theme;
    kelm::gui::LookAndFeel lookAndFeel { theme };
    juce::TextButton settingsButton { "Audio/MIDI Settings..." };
    juce::TextButton dismissButton { "Not now" };
    bool dismissed = false;

    JUCE_DECLARE_NON_COPYABLE (NoAudioDeviceNotice)
};
} // namespace kelm::plugins::kelmdelay

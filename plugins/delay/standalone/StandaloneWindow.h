#pragma once

#include "NoAudioDeviceNotice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace kelm::plugins::kelmdelay
{
/** JUCE's standalone window: the editor under a title bar whose Options menu holds the audio
    settings, and the notice over the editor while no audio device is open. */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** Keeps the audio setup, the window's place and the delay's state in the settings. */
    explicit StandaloneWindow (juce::PropertySet& settings);

    void resized() override;

private:
    NoAudioDeviceNotice notice;
};
} // namespace kelm::plugins::kelmdelay

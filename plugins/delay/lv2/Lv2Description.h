#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelm::plugins::kelmdelay
{
/** What the bundle's Turtle says of the delay beyond what JUCE's LV2 client knows: each
    parameter's unit and the factory presets. The client (mended by cmake/juce-patches/)
    calls these when the build writes the bundle's description. */
class Lv2Description
{
public:
    /** The parameter's unit as an LV2 units URI; empty for one without a unit. */
    static juce::String unitUri (const juce::AudioProcessorParameter& parameter);

    /** Lists the factory presets in the manifest and writes them to presetsFile, each with its name
        and the state block the plug-in stores with it loaded, under the client's state property.
        The processor's state is put back afterwards. */
    static juce::Result writePresets (juce::AudioProcessor& processor, juce::OutputStream& manifest,
                                      const juce::File& presetsFile, const juce::String& pluginUri,
                                      const juce::String& stateProperty);

    /** A preset's URI, stable across versions: hosts keep it in their sessions. */
    static juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);
};
} // namespace kelm::plugins::kelmdelay

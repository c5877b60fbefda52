#pragma once

#include "PluginLocation.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelm::hosting
{
/** One parameter as the host sees it through the plug-in format's interface. */
struct ParameterDescription
{
    int index = 0;
    /** The ID the format gives it: the VST3 parameter ID, or the LV2 parameter's URI. */
    juce::String hostId;
    /** The ID the plug-in's code knows the parameter by, when it can be recovered from the host's ID. */
    juce::String pluginId;
    juce::String name;
    juce::String defaultText;
    juce::String valueText;
    /** The value from 0 to 1 that crosses the VST3 interface, as hosts store and show it. */
    float normalisedValue = 0.0f;
    /** Zero for a continuous parameter. */
    int numSteps = 0;
    bool isBypass = false;
};

/** A VST3 or LV2 plug-in instance loaded through JUCE's hosting, as a DAW loads it. */
class HostedPlugin
{
public:
    /** Loads the first audio effect of a VST3 bundle, or the LV2 plug-in of a URI; throws
        HostError if it cannot. */
    HostedPlugin (const PluginLocation& location, double sampleRate, int blockSize);

    /** An instance that is described or saved, not rendered; its parameters and state do not
        depend on the rate it is created at. */
    explicit HostedPlugin (const PluginLocation& location);

    bool isLv2() const { return lv2Uri.isNotEmpty(); }

    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() { return *instance; }

    std::vector<ParameterDescription> describeParameters() const;

    /** Finds a parameter by the plug-in's own ID ("time"), the format's ID or its name; throws
        HostError if none matches. */
    juce::HostedAudioProcessorParameter& findParameter (const juce::String& key) const;

    /** Sets a parameter from text in its own units or one of its value texts ("500", "1/4",
        "on"); throws HostError for an unknown parameter or a value it cannot take. Set before a
        render, the value reaches the processor before it is prepared, as a project's saved
        settings do in a DAW, so the render starts at it instead of ramping towards it. */
    void setParameter (const juce::String& key, const juce::String& valueText);

    /** Makes a change as a host does (parameter values, a state, a preset) so that host and
        processor agree on the result before the processor is prepared, as they do when a DAW
        opens a project. JUCE's VST3 hosting does that by itself. Its LV2 hosting exchanges
        values with the next processed block only, and starts a fresh instance from the
        processor's state whenever it is prepared: there the change is made on a prepared
        instance, followed by one silent sample. */
    void applyHostChange (const std::function<void()>& change);

    /** The whole state, as a DAW keeps it in a project: what the plug-in's component and its
        edit controller write through the VST3 interface, or the LV2 state in Turtle. */
    juce::MemoryBlock saveState();

    /** Hands a block written by saveState back, as a DAW does when it opens a project. False,
        with nothing changed, when the block is not such a state. */
    bool restoreState (const juce::MemoryBlock& state);

    /** The presets the plug-in lists to its host (an LV2 bundle's presets; a VST3 lists none). */
    juce::StringArray getListedPresets();

    /** Loads a listed preset the way the host's preset menu does; false for a name not listed. */
    bool loadListedPreset (const juce::String& name);

    /** Hands the component a block in its own state format, the part of a project that holds
        the plug-in's parameters; the edit controller follows it, as it does when a project opens. */
    void setComponentState (const juce::MemoryBlock& componentState);

    /** The ID the plug-in's code knows a parameter by, when the host's ID gives it away; else empty. */
    juce::String pluginIdOf (const juce::HostedAudioProcessorParameter& parameter) const;

    /** Mono in/mono out or stereo in/stereo out; throws HostError if the plug-in refuses. */
    void setChannels (int numChannels);

    /** JUCE derives a parameter's VST3 ID from its string ID this way; hosts store the result. */
    static juce::String vst3IdForPluginId (const juce::String& pluginId);

private:
    bool isLv2Parameter (const juce::HostedAudioProcessorParameter& parameter, const juce::String& pluginId) const;
    void createVst3 (const juce::File& bundle, double sampleRate, int blockSize);
    void createLv2 (const juce::String& uri, double sampleRate, int blockSize);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    /** Empty for a VST3 plug-in. */
    juce::String lv2Uri;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
} // namespace kelm::hosting

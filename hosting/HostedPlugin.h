#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace kelm::hosting
{
/** One parameter as the host sees it through the VST3 interface. */
struct ParameterDescription
{
    int index = 0;
    juce::String vst3Id;
    /** The ID the plug-in's code knows the parameter by, when it can be recovered from the VST3 ID. */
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

/** A VST3 plug-in instance loaded through JUCE's hosting, as a DAW loads it. */
class HostedPlugin
{
public:
    /** Loads the first audio effect of the bundle; throws HostError if it cannot. */
    HostedPlugin (const juce::File& bundle, double sampleRate, int blockSize);

    /** An instance that is described or saved, not rendered; its parameters and state do not
        depend on the rate it is created at. */
    explicit HostedPlugin (const juce::File& bundle);

    ~HostedPlugin();

    juce::AudioPluginInstance& getInstance() { return *instance; }

    std::vector<ParameterDescription> describeParameters() const;

    /** Finds a parameter by the plug-in's own ID ("time"), its VST3 ID or its name; throws
        HostError if none matches. */
    juce::HostedAudioProcessorParameter& findParameter (const juce::String& key) const;

    /** Sets a parameter from text in its own units or one of its value texts ("500", "1/4",
        "on"); throws HostError for an unknown parameter or a value it cannot take. Set before a
        render, the value reaches the processor before it is prepared, as a project's saved
        settings do in a DAW, so the render starts at it instead of ramping towards it. */
    void setParameter (const juce::String& key, const juce::String& valueText);

    /** The whole state, as a DAW keeps it in a project: what the plug-in's component and its
        edit controller write through the VST3 interface. */
    juce::MemoryBlock saveState();

    /** Hands a block written by saveState back, as a DAW does when it opens a project. False,
        with nothing changed, when the block is not such a state. */
    bool restoreState (const juce::MemoryBlock& state);

    /** Hands the component a block in its own state format, the part of a project that holds
        the plug-in's parameters; the edit controller follows it, as it does when a project opens. */
    void setComponentState (const juce::MemoryBlock& componentState);

    /** Mono in/mono out or stereo in/stereo out; throws HostError if the plug-in refuses. */
    void setChannels (int numChannels);

    /** JUCE derives a parameter's VST3 ID from its string ID this way; hosts store the result. */
    static juce::String vst3IdForPluginId (const juce::String& pluginId);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE (HostedPlugin)
};
} // namespace kelm::hosting

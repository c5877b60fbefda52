#pragma once

#include "hosting/HostedPlugin.h"
#include "plugins/delay/Processor.h"

namespace kelm::kelmhost
{
/** KelmDelay's factory and user presets, read with the plug-in's own preset code. A VST3 host
    sees one program and no presets, so the presets come from an instance of the processor
    built into kelmhost, and reach the hosted plug-in as a state block, the way a DAW hands a
    plug-in its settings when a project opens. */
class DelayPresets
{
public:
    /** Throws HostError unless the hosted plug-in is KelmDelay. */
    explicit DelayPresets (hosting::HostedPlugin& plugin);

    juce::StringArray getFactoryNames();
    juce::StringArray getUserNames();
    juce::File getUserFolder();

    /** Applies a factory or user preset by name (a factory preset wins over a user preset of the
        same name); throws HostError for a name that is neither, or an unreadable file. */
    void apply (const juce::String& name);

private:
    hosting::HostedPlugin& plugin;
    plugins::kelmdelay::Processor source;
};
} // namespace kelm::kelmhost

#pragma once

#include "core/FactoryPreset.h"
#include "core/UserPresets.h"
#include "hosting/HostedPlugin.h"

namespace kelm::kelmhost
{
/** KelmDelay's factory and user presets, read with the plug-in's own preset code. A VST3 host
    sees one program and no presets, so kelmhost reads a preset into (ID, value) pairs and sets
    them on the hosted plug-in through its parameters, as the plug-in's preset manager would. It
    does the same through LV2, so a render starts at the preset's values in both formats. */
class DelayPresets
{
public:
    /** Throws HostError unless the hosted plug-in is KelmDelay. */
    explicit DelayPresets (hosting::HostedPlugin& plugin);

    juce::StringArray getFactoryNames() const;
    juce::StringArray getUserNames() const;
    juce::File getUserFolder() const;

    /** Sets every parameter except bypass once, to the preset's value or its default. A
        factory preset wins over a user preset of the same name; throws HostError for a name that
        is neither, or an unreadable file. */
    void apply (const juce::String& name);

private:
    std::vector<std::pair<juce::String, float>> read (const juce::String& name) const;
    void setValue (juce::HostedAudioProcessorParameter& parameter, float value);

    hosting::HostedPlugin& plugin;
    std::vector<core::FactoryPreset> factoryPresets;
    core::UserPresets userPresets;
};
} // namespace kelm::kelmhost

#pragma once

#include "CommandLine.h"
#include "hosting/HostedPlugin.h"

#include <optional>
#include <vector>

namespace kelm::kelmhost
{
/** What the user asked the plug-in to be set to before it runs: a preset (--preset NAME), then
    single parameters (--set ID=VALUE), which come after the preset so they can adjust it. */
class PluginSettings
{
public:
    /** Throws HostError for a --set that is not ID=VALUE. */
    explicit PluginSettings (const CommandLine& line);

    bool isEmpty() const { return ! presetName.has_value() && settings.empty(); }

    /** Throws HostError for an unknown preset or parameter, or a value a parameter cannot take. */
    void applyTo (hosting::HostedPlugin& plugin) const;

    /** "preset=Guitar - Dub Tape", "time=500", ... in the order they apply. */
    juce::StringArray describe() const;

private:
    struct Setting
    {
        juce::String key;
        juce::String value;
    };

    std::optional<juce::String> presetName;
    std::vector<Setting> settings;
};
} // namespace kelm::kelmhost

/*
 * Collects --preset and the --set options from a parsed command line and applies them to a hosted
 * plug-in. The preset goes first, then each --set in the order given, so a --set can override a
 * value the preset set.
 */
#include "PluginSettings.h"

#include "DelayPresets.h"
#include "hosting/HostError.h"

namespace kelm::kelmhost
{
using kelm::hosting::HostError;

PluginSettings::PluginSettings (const CommandLine& line)
{
    if (line.has ("--preset"))
        presetName = line.text ("--preset");

    for (const auto& item : line.all ("--set"))
    {
        // The key is the text before the first "=" and the value is everything after it, both
        // trimmed. For example, " time = 500=x " gives the key "time" and the value "500=x". A
        // missing "=" or "=5" throws.
        const auto key = item.upToFirstOccurrenceOf ("=", false, false).trim();
        if (! item.contains ("=") || key.isEmpty())
            throw HostError ("--set needs ID=VALUE, not '" + item.toStdString() + "'");
        settings.push_back ({ key, item.fromFirstOccurrenceOf ("=", false, false).trim() });
    }
}

void PluginSettings::applyTo (hosting::HostedPlugin& plugin) const
{
    // Constructing DelayPresets throws unless the plug-in is KelmDelay, so --preset works only
    // with that plug-in.
    if (presetName.has_value())
        DelayPresets (plugin).apply (*presetName);

    for (const auto& setting : settings)
        plugin.setParameter (setting.key, setting.value);
}

juce::StringArray PluginSettings::describe() const
{
    juce::StringArray parts;
    if (presetName.has_value())
        parts.add ("preset=" + *presetName);
    for (const auto& setting : settings)
        parts.add (setting.key + "=" + setting.value);
    return parts;
}
} // namespace kelm::kelmhost

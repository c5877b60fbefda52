#include "DelayPresets.h"

#include "hosting/HostError.h"

namespace kelm::kelmhost
{
using kelm::hosting::HostError;

DelayPresets::DelayPresets (hosting::HostedPlugin& hosted) : plugin (hosted)
{
    // Another plug-in would silently ignore the state block.
    const auto name = plugin.getInstance().getName();
    if (name != source.getName())
        throw HostError ("'" + name.toStdString() + "' is not " + source.getName().toStdString()
                         + "; kelmhost knows its presets only");
}

juce::StringArray DelayPresets::getFactoryNames() { return source.getPresetManager().getFactoryPresetNames(); }

juce::StringArray DelayPresets::getUserNames() { return source.getPresetManager().getUserPresetNames(); }

juce::File DelayPresets::getUserFolder() { return source.getPresetManager().getPresetDirectory(); }

void DelayPresets::apply (const juce::String& name)
{
    auto& presets = source.getPresetManager();
    if (! presets.loadPreset (name))
    {
        if (presets.getAllPresetNames().contains (name))
            throw HostError ("cannot read the preset '" + name.toStdString() + "' in '"
                             + presets.getPresetDirectory().getFullPathName().toStdString() + "'");
        throw HostError ("unknown preset '" + name.toStdString() + "' (see 'kelmhost presets')");
    }

    juce::MemoryBlock state;
    source.getStateInformation (state);
    plugin.setComponentState (state);
}
} // namespace kelm::kelmhost

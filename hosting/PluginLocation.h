#pragma once

#include <juce_core/juce_core.h>

namespace kelm::hosting
{
/** Where a plug-in is found: a VST3 bundle on disk, or an LV2 plug-in's URI, which is looked up
    as LV2 hosts do, in LV2_PATH when it is set and in the standard folders. */
class PluginLocation
{
public:
    /** A VST3 bundle; implicit, so a bundle's file names its plug-in. */
    PluginLocation (const juce::File& vst3Bundle);

    static PluginLocation lv2 (const juce::String& uri);

    /** An LV2 URI has a scheme such as "https:" or "urn:"; a path has none. */
    static bool isUri (const juce::String& text);

    bool isLv2() const { return lv2Uri.isNotEmpty(); }
    const juce::File& getVst3Bundle() const { return vst3Bundle; }
    const juce::String& getLv2Uri() const { return lv2Uri; }

    /** The bundle's path or the URI, for messages. */
    juce::String describe() const;

private:
    PluginLocation() = default;

    juce::File vst3Bundle;
    juce::String lv2Uri;
};
} // namespace kelm::hosting

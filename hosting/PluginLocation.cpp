#include "PluginLocation.h"

namespace kelm::hosting
{
PluginLocation::PluginLocation (const juce::File& bundle) : vst3Bundle (bundle) {}

PluginLocation PluginLocation::lv2 (const juce::String& uri)
{
    PluginLocation location;
    location.lv2Uri = uri;
    return location;
}

bool PluginLocation::isUri (const juce::String& text)
{
    // A scheme is a letter, then letters, digits, "+", "-" or ".", then ":". A Windows drive
    // ("C:") has a one-letter scheme, which no URI the hosts load uses.
    const auto scheme = text.upToFirstOccurrenceOf (":", false, false);
    return text.contains (":") && scheme.length() > 1 && juce::CharacterFunctions::isLetter (scheme[0])
           && scheme.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
}

juce::String PluginLocation::describe() const
{
    return isLv2() ? lv2Uri : vst3Bundle.getFullPathName();
}
} // namespace kelm::hosting

#pragma once

#include "hosting/PluginLocation.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <vector>

namespace kelm::kelmhost
{
/** One command's arguments: a fixed number of positional arguments and the options the
    command knows. Every mistake is a HostError whose one line says what is wrong. */
class CommandLine
{
public:
    struct Option
    {
        juce::String name;
        bool takesValue;
    };

    CommandLine (const juce::StringArray& arguments, const juce::StringArray& positionalNames,
                 std::initializer_list<Option> known);

    juce::String positional (int index) const { return positionals[index]; }
    bool has (const juce::String& option) const;

    /** The value given last, or an empty string. */
    juce::String text (const juce::String& option) const;

    /** Every value given, in order. */
    juce::StringArray all (const juce::String& option) const;

    /** The fallback when the option is absent; throws unless the value is a number within min..max. */
    double number (const juce::String& option, double fallback, double min, double max) const;
    int integer (const juce::String& option, int fallback, int min, int max) const;

    /** A path given on the command line, relative to the working folder. */
    static juce::File file (const juce::String& path);

    /** The plug-in a command loads: an LV2 URI, or else the path of a VST3 bundle. */
    static hosting::PluginLocation plugin (const juce::String& argument);

private:
    juce::StringArray positionals;
    std::vector<std::pair<juce::String, juce::String>> given;
};
} // namespace kelm::kelmhost

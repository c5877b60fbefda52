/*
 * Parses one command's arguments in a single pass in the constructor. Words without a leading "--"
 * fill the positionals in order, and known options are kept with their values in the order given.
 * Later queries can then ask whether an option was given, for its last value or for all of its
 * values. number and integer parse and range-check a value only when asked, and every mistake is
 * thrown as a HostError.
 */
#include "CommandLine.h"

#include "hosting/HostError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kelm::kelmhost
{
using kelm::hosting::HostError;

namespace
{
    std::string quoted (const juce::String& text) { return "'" + text.toStdString() + "'"; }

    std::string rangeText (double min, double max)
    {
        return juce::String (min).toStdString() + " to " + juce::String (max).toStdString();
    }
} // namespace

CommandLine::CommandLine (const juce::StringArray& arguments, const juce::StringArray& positionalNames,
                          std::initializer_list<Option> known)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (! argument.startsWith ("--"))
        {
            // Extra positionals are an error. With the names {PLUGIN}, a second bare word throws.
            if (positionals.size() == positionalNames.size())
                throw HostError ("unexpected argument " + quoted (argument));
            positionals.add (argument);
            continue;
        }

        // Options match by their whole name, so "--o" does not match "--out".
        const auto option = std::find_if (known.begin(), known.end(),
                                          [&argument] (const Option& o) { return o.name == argument; });
        if (option == known.end())
            throw HostError ("unknown option " + quoted (argument));

        // A value-taking option consumes the next argument whatever it is, even one that starts
        // with "--". "--out --in" stores "--in" as the value of --out, and ++i skips it.
        if (! option->takesValue)
            given.emplace_back (argument, juce::String());
        else if (i + 1 < arguments.size())
            given.emplace_back (argument, arguments[++i]);
        else
            throw HostError (argument.toStdString() + " needs a value");
    }

    // The error names the first positional that is missing.
    if (positionals.size() < positionalNames.size())
        throw HostError ("missing " + positionalNames[positionals.size()].toStdString());
}

bool CommandLine::has (const juce::String& option) const
{
    return std::any_of (given.begin(), given.end(), [&option] (const auto& entry) { return entry.first == option; });
}

juce::String CommandLine::text (const juce::String& option) const
{
    const auto values = all (option);
    // The last value wins: "--sr 44100 --sr 48000" gives 48000.
    return values.isEmpty() ? juce::String() : values[values.size() - 1];
}

juce::StringArray CommandLine::all (const juce::String& option) const
{
    juce::StringArray values;
    for (const auto& [name, value] : given)
        if (name == option)
            values.add (value);
    return values;
}

double CommandLine::number (const juce::String& option, double fallback, double min, double max) const
{
    if (! has (option))
        return fallback;

    const auto value = text (option);
    char* end = nullptr;
    // strtod must consume the whole string, so "12abc" leaves end at 'a' and is rejected. An empty
    // string is rejected by its own test, and "inf" parses but fails isfinite.
    const auto parsed = std::strtod (value.toRawUTF8(), &end);
    if (value.isEmpty() || *end != 0 || ! std::isfinite (parsed) || parsed < min || parsed > max)
        throw HostError (option.toStdString() + " must be a number from " + rangeText (min, max) + ", not "
                         + quoted (value));
    return parsed;
}

int CommandLine::integer (const juce::String& option, int fallback, int min, int max) const
{
    // When the option is absent, the fallback comes back from number unchecked. A given value is
    // range-checked in number and then must be whole: "512.5" throws, while "512.0" gives 512.
    const auto value = number (option, fallback, min, max);
    if (value != std::floor (value))
        throw HostError (option.toStdString() + " must be a whole number from " + rangeText (min, max));
    return (int) value;
}

juce::File CommandLine::file (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

hosting::PluginLocation CommandLine::plugin (const juce::String& argument)
{
    return hosting::PluginLocation::isUri (argument) ? hosting::PluginLocation::lv2 (argument)
                                                     : hosting::PluginLocation (file (argument));
}
} // namespace kelm::kelmhost

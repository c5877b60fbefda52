#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace kelm::hosting
{
/** Turns what a user types for a parameter into its normalised value, using nothing but what
    a host sees: the plug-in's own value texts and its text parsing. */
class ParameterText
{
public:
    /** A switch or choice takes one of its value texts ("on", "1/4"), in any case. A continuous
        parameter takes a number in its own units, optionally with the unit ("500", "40 %",
        "8 kHz"), within the range its end texts show; the plug-in reads the text itself.
        Throws HostError naming the parameter as the user called it (key) otherwise. */
    static float toNormalised (juce::AudioProcessorParameter& parameter, const juce::String& key,
                               const juce::String& text);

    /** A number with the unit after it; a "k" before the unit means thousands. */
    struct Quantity
    {
        double value = 0.0;
        juce::String unit;
    };

    /** Reads "350 ms", "8.0 kHz", "25 %" or "500"; nothing if the text does not start with a number. */
    static std::optional<Quantity> parse (const juce::String& text);
};
} // namespace kelm::hosting

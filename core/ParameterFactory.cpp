/*
 * Builds the plug-in family's float and bool parameters with JUCE. Each maker picks a step from
 * parameterSteps, a skew and a pair of text functions, and hands them to makeFloat, which wraps
 * them into AudioParameterFloat attributes. The text functions turn values into compact unit texts
 * and read typed text back through valueFromText, so what the host shows and what the user types
 * follow the same rules.
 */
#include "ParameterFactory.h"

#include "ParameterSteps.h"

#include <cmath>

namespace kelm::core
{
namespace
{
    // Halves away from zero, as users read "24.5 %" as "25 %".
    juce::String roundedInteger (float value) { return juce::String (std::lround (value)); }

    // fromText defaults to valueFromText; toText is moved into a lambda that drops the
    // maximum-length argument JUCE passes.
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (
        const juce::String& id, int versionHint, const juce::String& name, juce::NormalisableRange<float> range,
        float defaultValue, std::function<juce::String (float)> toText,
        std::function<float (const juce::String&)> fromText = ParameterFactory::valueFromText)
    {
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction ([toText = std::move (toText)] (float value, int)
                                                            { return toText (value); })
                              .withValueFromStringFunction (std::move (fromText));
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name, range,
                                                           defaultValue, attributes);
    }
} // namespace

float ParameterFactory::skewForCentre (float min, float max, float centreValue)
{
    // Solves ((centre - min) / (max - min)) ^ skew = 0.5. For example, 0 to 100 with centre 10
    // gives log 0.5 / log 0.1, about 0.301, and 0.1 ^ 0.301 is 0.5. The centre must lie strictly
    // between min and max for the log of the ratio to be negative and finite.
    return std::log (0.5f) / std::log ((centreValue - min) / (max - min));
}

juce::String ParameterFactory::msText (float value)
{
    // Two decimals below 1 ms, one below 10 ms and whole numbers above that: 0.25 gives "0.25 ms",
    // 4.5 gives "4.5 ms" and 24.5 gives "25 ms".
    if (value < 1.0f)
        return juce::String (value, 2) + " ms";
    if (value < 10.0f)
        return juce::String (value, 1) + " ms";
    return roundedInteger (value) + " ms";
}

juce::String ParameterFactory::hzText (float value, float min, const juce::String& offLabel)
{
    // A value within 0.05 of the minimum, half a hertz step, shows the off label. An empty label
    // turns this off, so the minimum then shows as a frequency.
    if (offLabel.isNotEmpty() && value <= min + 0.05f)
        return offLabel;
    if (value < 1000.0f)
        return roundedInteger (value) + " Hz";
    return juce::String (value / 1000.0f, 1) + " kHz";
}

juce::String ParameterFactory::percentText (float value)
{
    return roundedInteger (value) + " %";
}

float ParameterFactory::valueFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto end = trimmed.getCharPointer();
    // Only an optional sign, the digits and the first point count as the number, so "1.2.3 ms"
    // reads as 1.2.
    if (*end == '+' || *end == '-')
        ++end;

    bool seenPoint = false;
    for (; ! end.isEmpty(); ++end)
    {
        if (*end == '.' && ! seenPoint)
            seenPoint = true;
        else if (! juce::CharacterFunctions::isDigit (*end))
            break;
    }

    const auto numberLength = (int) (end - trimmed.getCharPointer());
    const auto value = trimmed.substring (0, numberLength).getFloatValue();
    const auto unit = trimmed.substring (numberLength).trimStart();
    // A unit that is just "k", or starts with k followed by a letter, counts as thousands: "8 kHz"
    // gives 8000, while "8 k5" gives 8.
    const auto isThousands = (unit.startsWithChar ('k') || unit.startsWithChar ('K'))
                             && (unit.length() == 1 || juce::CharacterFunctions::isLetter (unit[1]));
    return isThousands ? value * 1000.0f : value;
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeMs (const juce::String& id, int versionHint,
                                                                     const juce::String& name, float min,
                                                                     float max, float defaultValue,
                                                                     float centreValue)
{
    return makeFloat (id, versionHint, name,
                      { min, max, parameterSteps::milliseconds, skewForCentre (min, max, centreValue) }, defaultValue,
                      msText);
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makeHz (const juce::String& id, int versionHint,
                                                                     const juce::String& name, float min,
                                                                     float max, float defaultValue,
                                                                     const juce::String& offLabel)
{
    // The geometric mean puts the middle of a log-like sweep at mid-travel, so 20 Hz to 20 kHz
    // centres near 632 Hz. This needs min above zero.
    const auto geometricMean = std::sqrt (min * max);
    return makeFloat (id, versionHint, name,
                      { min, max, parameterSteps::hertz, skewForCentre (min, max, geometricMean) }, defaultValue,
                      [min, offLabel] (float value) { return hzText (value, min, offLabel); },
                      [min, offLabel] (const juce::String& text)
                      {
                          // Typing the off label in any case reads back as the minimum, matching
                          // what hzText shows there.
                          return offLabel.isNotEmpty() && text.trim().equalsIgnoreCase (offLabel) ? min
                                                                                                   : valueFromText (text);
                      });
}

std::unique_ptr<juce::AudioParameterFloat> ParameterFactory::makePercent (const juce::String& id,
                                                                          int versionHint,
                                                                          const juce::String& name, float min,
                                                                          float max, float defaultValue)
{
    // A skew of 1.0 keeps percent travel linear.
    return makeFloat (id, versionHint, name, { min, max, parameterSteps::percent, 1.0f }, defaultValue, percentText);
}

std::unique_ptr<juce::AudioParameterBool> ParameterFactory::makeBypass()
{
    // Version hint 1 and off by default; savePreset and getPresetParameters leave this id out of
    // presets.
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassId, 1 }, "Bypass", false);
}
} // namespace kelm::core

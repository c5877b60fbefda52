/*
 * Converts a user's text for one plug-in parameter into a normalised value by one of two routes,
 * chosen from its step count. A parameter with a short list of steps is matched against the text
 * the plug-in shows for each step. Any other parameter is parsed as a number with an optional unit
 * and checked against the range its texts at 0 and 1 imply. The text is then handed to the
 * plug-in's own parsing.
 */
#include "ParameterText.h"

#include "HostError.h"

namespace kelm::hosting
{
namespace
{
    // Above this many steps a parameter is set by number, not by picking one of its texts.
    constexpr int maxStepsListed = 128;

    std::string describe (const juce::String& key, const juce::String& text)
    {
        return (key + "=" + text).toStdString();
    }

    // Tries each step's normalised value in order, so for 3 steps it asks for the texts of 0, 0.5
    // and 1. The first text equal to the trimmed input, ignoring case, wins; if none matches, the
    // error lists every text seen. The caller ensures at least two steps, so the divisor is
    // nonzero.
    float pickValueText (juce::AudioProcessorParameter& parameter, int numSteps, const juce::String& key,
                         const juce::String& text)
    {
        juce::StringArray texts;
        for (int step = 0; step < numSteps; ++step)
        {
            const auto value = (float) step / (float) (numSteps - 1);
            const auto valueText = parameter.getText (value, 256);
            if (valueText.equalsIgnoreCase (text.trim()))
                return value;
            texts.add (valueText);
        }
        throw HostError (describe (key, text) + ": not one of " + texts.joinIntoString (", ").toStdString());
    }

    // The unit comes from the top end's text. A number typed without a unit is accepted as it is,
    // and a typed unit must match exactly, case included.
    float readNumber (juce::AudioProcessorParameter& parameter, const juce::String& key, const juce::String& text)
    {
        const auto quantity = ParameterText::parse (text);
        if (! quantity.has_value())
            throw HostError (describe (key, text) + ": not a number");

        const auto lowestText = parameter.getText (0.0f, 256);
        const auto highestText = parameter.getText (1.0f, 256);
        const auto lowest = ParameterText::parse (lowestText);
        const auto highest = ParameterText::parse (highestText);

        const auto unit = highest.has_value() ? highest->unit : juce::String();
        if (quantity->unit.isNotEmpty() && quantity->unit != unit)
            throw HostError (describe (key, text) + ": the unit is " + (unit.isEmpty() ? "none" : unit.toStdString()));

        // The end texts are rounded for display, so the check allows for their last digit.
        const auto tolerance = 1.0e-6 * std::max (std::abs (lowest ? lowest->value : 0.0),
                                                  std::abs (highest ? highest->value : 0.0));
        // A missing end leaves that side unbounded. Example: ends of 20 and 20000 give a tolerance
        // of 0.02, so 20000.01 passes and 20001 fails.
        if ((lowest && quantity->value < lowest->value - tolerance)
            || (highest && quantity->value > highest->value + tolerance))
            throw HostError (describe (key, text) + ": out of range (" + lowestText.toStdString() + " to "
                             + highestText.toStdString() + ")");

        // The original text goes to the plug-in unscaled; the kilo scaling in parse serves only
        // the checks above.
        return parameter.getValueForText (text);
    }
} // namespace

float ParameterText::toNormalised (juce::AudioProcessorParameter& parameter, const juce::String& key,
                                   const juce::String& text)
{
    const auto numSteps = parameter.getNumSteps();
    // A parameter that reports JUCE's default step count counts as continuous, as does one with
    // more than 128 steps or fewer than two.
    const auto isListed = numSteps >= 2 && numSteps <= maxStepsListed
                          && numSteps != juce::AudioProcessor::getDefaultNumParameterSteps();

    return isListed ? pickValueText (parameter, numSteps, key, text) : readNumber (parameter, key, text);
}

std::optional<ParameterText::Quantity> ParameterText::parse (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Scans an optional sign, then digits with at most one point; a second point or any other
    // character ends the number.
    auto end = trimmed.getCharPointer();
    if (*end == '+' || *end == '-')
        ++end;

    int digits = 0;
    bool seenPoint = false;
    for (; ! end.isEmpty(); ++end)
    {
        if (juce::CharacterFunctions::isDigit (*end))
            ++digits;
        else if (*end == '.' && ! seenPoint)
            seenPoint = true;
        else
            break;
    }

    // A lone sign or point has no digits and is not a number.
    if (digits == 0)
        return std::nullopt;

    // Example: "8.0 kHz" stops at the space with numberLength 3, giving 8.0 and the unit "kHz".
    const auto numberLength = (int) (end - trimmed.getCharPointer());
    Quantity quantity { trimmed.substring (0, numberLength).getDoubleValue(),
                        trimmed.substring (numberLength).trim() };

    // A leading k means thousands only when it stands alone or is followed by a letter. "8 kHz"
    // becomes 8000 with the unit "Hz", and "2 k" becomes 2000 with no unit.
    if (quantity.unit.startsWithChar ('k')
        && (quantity.unit.length() == 1 || juce::CharacterFunctions::isLetter (quantity.unit[1])))
    {
        quantity.value *= 1000.0;
        quantity.unit = quantity.unit.substring (1);
    }
    return quantity;
}
} // namespace kelm::hosting

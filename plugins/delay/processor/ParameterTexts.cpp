/*
 * Builds a control's caption and tooltip from the model's parameter record, filling the "{range}"
 * placeholder in the tooltip with the parameter's min and max in its unit. englishTooltip works
 * backwards: it finds the parameter whose finished German tooltip matches the text and returns
 * that parameter's English text with the same range filled in.
 */
#include "ParameterTexts.h"

namespace kelm::plugins::kelmdelay::texts
{
namespace
{
    juce::String whole (float value) { return juce::String (juce::roundToInt (value)); }

    /** "20 kHz" from 1 kHz on, as a frequency reads best. */
    juce::String frequency (float hz)
    {
        const juce::String unit = model::unitOf (model::Kind::hertz);
        // 500 gives "500 Hz" and 20000 gives "20 kHz"; 1500 gives "2 kHz" because the kilohertz
        // are rounded to a whole number.
        return hz < 1000.0f ? whole (hz) + " " + unit : whole (hz / 1000.0f) + " k" + unit;
    }

    /** "0-95 %", or "500 Hz - 20 kHz" for a frequency. */
    juce::String range (const model::Parameter& parameter)
    {
        if (parameter.kind == model::Kind::hertz)
            return frequency (parameter.min) + " - " + frequency (parameter.max);
        // With min 0, max 95 and the percent unit, this gives "0-95 %".
        return whole (parameter.min) + "-" + whole (parameter.max) + " " + model::unitOf (parameter.kind);
    }

    juce::String withRange (const char* text, const model::Parameter& parameter)
    {
        // The model's text is read as UTF-8, so umlauts stay single characters.
        return juce::String (juce::CharPointer_UTF8 (text)).replace ("{range}", range (parameter));
    }
} // namespace

juce::String caption (const model::Parameter& parameter) { return juce::String (parameter.name).toLowerCase(); }

juce::String tooltip (const model::Parameter& parameter) { return withRange (parameter.tooltip, parameter); }

juce::String englishTooltip (const juce::String& german)
{
    // The first parameter whose tooltip matches wins; a match with no English text returns the
    // German unchanged.
    for (const auto* parameter : model::parameters)
        if (tooltip (*parameter) == german)
            return parameter->englishTooltip != nullptr ? withRange (parameter->englishTooltip, *parameter) : german;
    return {};
}
} // namespace kelm::plugins::kelmdelay::texts

/*
 * Holds a hand-written German tooltip for each of six controls, with the ranges printed from the
 * model's float parameters. inEnglish rebuilds all six German texts on every call, each paired
 * with its English, and returns the English of the one that matches exactly.
 */
#include "ParameterTooltips.h"

#include "plugins/delay/dsp/DelayModel.h"

namespace kelm::plugins::kelmdelay::tooltips
{
namespace
{
    juce::String whole (float value) { return juce::String (juce::roundToInt (value)); }

    /** "0-95 %": the range in the parameter's unit. */
    juce::String range (const model::FloatParameter& parameter)
    {
        // min 0 and max 95 with the unit "%" give "0-95 %"; both ends are rounded to whole
        // numbers.
        return whole (parameter.min) + "-" + whole (parameter.max) + " " + parameter.unit;
    }

    /** "20 kHz" from 1 kHz on, as a frequency reads best. */
    juce::String frequency (float hz)
    {
        // Both branches use the tone parameter's unit, so 1000 already reads "1 k" followed by
        // that unit.
        return hz < 1000.0f ? whole (hz) + " " + model::tone.unit : whole (hz / 1000.0f) + " k" + model::tone.unit;
    }
} // namespace

juce::String time()
{
    // The literal is read as UTF-8 so "ö" becomes one character.
    return juce::String (juce::CharPointer_UTF8 ("Time: Verzögerungszeit ")) + range (model::time) + " (inaktiv bei Sync)";
}

juce::String sync() { return "Sync: Notenwert zum Host-Tempo (Off = Time-Regler)"; }

juce::String feedback()
{
    return juce::String (juce::CharPointer_UTF8 ("Feedback: Rückkopplung ")) + range (model::feedback);
}

juce::String tone()
{
    return juce::String (juce::CharPointer_UTF8 ("Tone: Lowpass für die Wiederholungen ")) + frequency (model::tone.min)
           + " - " + frequency (model::tone.max);
}

juce::String pingpong() { return "Ping-Pong: Echos wechseln zwischen links und rechts"; }

juce::String mix() { return "Mix: Dry/Wet " + range (model::mix); }

juce::String inEnglish (const juce::String& german)
{
    // The German texts are rebuilt from the functions above, so the keys always match what those
    // functions return. Mix maps to itself because its German text is already English.
    const std::pair<juce::String, juce::String> translations[] = {
        { time(), "Time: delay " + range (model::time) + " (not used while synced)" },
        { sync(), "Sync: note value at the host's tempo (off = time knob)" },
        { feedback(), "Feedback: share of each echo fed back " + range (model::feedback) },
        { tone(), "Tone: low-pass for the echoes " + frequency (model::tone.min) + " - " + frequency (model::tone.max) },
        { pingpong(), "Ping-Pong: echoes alternate between left and right" },
        { mix(), mix() },
    };
    // The comparison is exact, and any text not in the table returns an empty string.
    for (const auto& [inGerman, english] : translations)
        if (inGerman == german)
            return english;
    return {};
}
} // namespace kelm::plugins::kelmdelay::tooltips

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelm::core
{
/** Makers for the house style of parameters: fixed steps per unit, a skew that puts a
    musically central value at mid-travel, and compact value texts with their unit. */
class ParameterFactory
{
public:
    static std::unique_ptr<juce::AudioParameterFloat> makeMs (const juce::String& id, int versionHint,
                                                              const juce::String& name, float min, float max,
                                                              float defaultValue, float centreValue);

    static std::unique_ptr<juce::AudioParameterFloat> makeHz (const juce::String& id, int versionHint,
                                                              const juce::String& name, float min, float max,
                                                              float defaultValue, const juce::String& offLabel);

    static std::unique_ptr<juce::AudioParameterFloat> makePercent (const juce::String& id, int versionHint,
                                                                   const juce::String& name, float min, float max,
                                                                   float defaultValue);

    /** The host-bypass parameter every plug-in of the family has; presets leave it alone. */
    static constexpr const char* bypassId = "bypass";
    static std::unique_ptr<juce::AudioParameterBool> makeBypass();

    /** The skew that maps centreValue to the normalised value 0.5. */
    static float skewForCentre (float min, float max, float centreValue);

    static juce::String msText (float value);
    static juce::String hzText (float value, float min, const juce::String& offLabel);
    static juce::String percentText (float value);

    /** Reads a value text back, as hosts hand over what the user types: the leading number, times
        1000 when a "k" starts the unit ("8.0 kHz", "8 kHz" and "8000" all read as 8000). The
        unit itself is not checked; text without a number reads as 0, as in JUCE. */
    static float valueFromText (const juce::String& text);
};
} // namespace kelm::core

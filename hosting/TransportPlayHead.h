#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelm::hosting
{
/** A playing transport in 4/4 at a fixed tempo, as a DAW reports it to plug-ins. */
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (double bpm, double sampleRate);

    void setSamplePosition (juce::int64 samples) { position = samples; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double bpm;
    double sampleRate;
    juce::int64 position = 0;
};
} // namespace kelm::hosting

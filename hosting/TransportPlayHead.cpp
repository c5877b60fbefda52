/*
 * Reports a 4/4 transport that plays steadily, with its position set before each block; times in
 * seconds and beats are derived from the sample count.
 */
#include "TransportPlayHead.h"

#include <cmath>

namespace kelm::hosting
{
TransportPlayHead::TransportPlayHead (double tempo, double rate) : bpm (tempo), sampleRate (rate) {}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    constexpr int beatsPerBar = 4;
    // Example: 96000 samples at 48000 Hz and 120 bpm give 2 s and 4 beats. 120000 samples give 5
    // beats, with the last bar starting at beat 4.
    const auto seconds = (double) position / sampleRate;
    const auto beats = seconds * bpm / 60.0;

    PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { beatsPerBar, 4 });
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (beats);
    info.setPpqPositionOfLastBarStart (std::floor (beats / beatsPerBar) * beatsPerBar);
    return info;
}
} // namespace kelm::hosting

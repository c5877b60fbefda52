#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelm::hosting
{
/** Two bars of plucked notes and drum hits, made in code, so a render needs no input file.
    Sparse on purpose: echoes need room to be heard. The same tempo and sample rate always
    give the same samples. */
class DemoPhrase
{
public:
    static juce::AudioBuffer<float> create (double sampleRate, double bpm);
};
} // namespace kelm::hosting

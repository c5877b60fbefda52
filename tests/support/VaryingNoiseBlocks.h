#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelm::test
{
/** Stereo blocks of white noise, each of another length up to a maximum, as a host's audio
    engine hands them over when it splits its cycles at automation and loop points. */
class VaryingNoiseBlocks
{
public:
    VaryingNoiseBlocks (int maxBlockSize, juce::int64 seed);

    /** The next block, filled anew; it stays valid until the next call. */
    juce::AudioBuffer<float>& next();

private:
    juce::Random random;
    juce::AudioBuffer<float> storage;
    juce::AudioBuffer<float> view;
    int count = 0;
};
} // namespace kelm::test

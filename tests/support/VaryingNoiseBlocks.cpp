/*
 * Fills a fixed stereo buffer with noise in the range −0.5 to 0.5 and returns a view of its first
 * samples, so no block allocates memory.
 */
#include "VaryingNoiseBlocks.h"

namespace kelm::test
{
VaryingNoiseBlocks::VaryingNoiseBlocks (int maxBlockSize, juce::int64 seed)
    : random (seed), storage (2, maxBlockSize)
{
}

juce::AudioBuffer<float>& VaryingNoiseBlocks::next()
{
    // Steps of 37 samples visit every length before they repeat one.
    const auto size = 1 + (count++ * 37) % storage.getNumSamples();
    for (int channel = 0; channel < storage.getNumChannels(); ++channel)
        for (int i = 0; i < size; ++i)
            storage.setSample (channel, i, random.nextFloat() - 0.5f);
    view.setDataToReferTo (storage.getArrayOfWritePointers(), storage.getNumChannels(), size);
    return view;
}
} // namespace kelm::test

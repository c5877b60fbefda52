/*
 * Tests a mixer that takes the dry input through captureDry and then blends it into the processed
 * block in process, ramping over 30 ms when bypass changes. The dry input is 0.25 and the
 * processed block is 1.0, so the output 0.25 + 0.75 × share shows the processed share.
 */
#include "plugins/delay/dsp/BypassMixer.h"

#include <gtest/gtest.h>

namespace
{
using kelm::plugins::kelmdelay::BypassMixer;

juce::AudioBuffer<float> constant (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, samples);
    return buffer;
}

/** Sends a block whose input is dry through the mixer, as if processing had turned it into wet. */
juce::AudioBuffer<float> mixBlock (BypassMixer& mixer, int samples, bool bypassed, float dry = 0.25f, float wet = 1.0f)
{
    mixer.captureDry (constant (2, samples, dry), bypassed);
    auto block = constant (2, samples, wet);
    mixer.process (block, bypassed);
    return block;
}

TEST (BypassMixer, FadesToTheExactDryInputIn30msAndBack)
{
    BypassMixer mixer;
    // At 48 kHz, 30 ms is 1440 samples, which is three blocks of 480.
    mixer.prepare (48000.0, 480);
    EXPECT_EQ (mixBlock (mixer, 480, false).getSample (1, 479), 1.0f);

    // A linear ramp of 1440 steps: the processed share falls by 1/1440 per sample.
    const auto first = mixBlock (mixer, 480, true);
    for (int i = 0; i < 480; ++i)
        ASSERT_NEAR (first.getSample (0, i), 0.25f + 0.75f * (1.0f - (float) (i + 1) / 1440.0f), 1e-4f) << i;
    mixBlock (mixer, 480, true);
    // The third bypassed block ends at step 1440, so the output is exactly the dry value.
    EXPECT_EQ (mixBlock (mixer, 480, true).getSample (1, 479), 0.25f); // 1440 steps = 30 ms
    EXPECT_EQ (mixBlock (mixer, 480, true).getSample (0, 0), 0.25f);

    for (int block = 0; block < 3; ++block)
        mixBlock (mixer, 480, false);
    EXPECT_EQ (mixBlock (mixer, 480, false).getSample (0, 0), 1.0f);
}

TEST (BypassMixer, CrossfadesOnlyTheSamplesItCopied)
{
    BypassMixer mixer;
    // At 1 kHz, 30 ms is 30 samples, so three blocks complete the fade to dry.
    mixer.prepare (1000.0, 64);
    for (int block = 0; block < 3; ++block)
        mixBlock (mixer, 64, true);

    // The block is longer than the 64 samples prepared: only its first 64 samples come out dry,
    // and from sample 64 on it keeps the processed 1.0.
    const auto longBlock = mixBlock (mixer, 100, true);
    EXPECT_EQ (longBlock.getSample (0, 63), 0.25f);
    EXPECT_EQ (longBlock.getSample (0, 64), 1.0f);
}
} // namespace

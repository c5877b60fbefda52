/*
 * Tests MeterLevels, which measures buffers into per-channel atomic peak and RMS values and a clip
 * flag, keeping the largest until a reader takes them.
 */
#include "plugins/delay/MeterLevels.h"

#include <gtest/gtest.h>

namespace
{
using kelm::plugins::kelmdelay::MeterLevels;

// 48 samples per cycle and 480 samples make ten whole cycles, so the RMS is amplitude / √2 and the
// peak, at sample 12, the amplitude itself.
juce::AudioBuffer<float> sine (int channels, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, 480);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < 480; ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (2.0 * 3.14159265358979 * i / 48.0));
    return buffer;
}

TEST (MeterLevels, KeepsTheLargestPeakAndRmsUntilTaken)
{
    MeterLevels levels;
    levels.measure (sine (2, 0.5f));
    // The quieter block after the loud one leaves the 0.5 peak in place; only the exchange with 0
    // lets the next block's 0.1 show.
    levels.measure (sine (2, 0.1f));
    EXPECT_NEAR (levels.peak[1].exchange (0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR (levels.rms[0].exchange (0.0f), 0.5f / std::sqrt (2.0f), 1e-5f);
    EXPECT_FALSE (levels.clip.load());

    levels.measure (sine (2, 0.1f));
    EXPECT_NEAR (levels.peak[1].load(), 0.1f, 1e-6f);
}

TEST (MeterLevels, ClipsAboveFullScaleAndMeasuresOnlyPresentChannels)
{
    MeterLevels levels;
    levels.measure (sine (1, 1.5f));
    EXPECT_TRUE (levels.clip.load());
    EXPECT_NEAR (levels.peak[0].load(), 1.5f, 1e-6f);
    EXPECT_EQ (levels.peak[1].load(), 0.0f);
    EXPECT_EQ (levels.rms[1].load(), 0.0f);

    MeterLevels silent;
    auto cleared = sine (2, 0.7f);
    cleared.clear();
    silent.measure (cleared);
    EXPECT_EQ (silent.peak[0].load(), 0.0f);
    EXPECT_EQ (silent.rms[0].load(), 0.0f);
}
} // namespace

/*
 * Tests MeterLevels, which folds audio blocks into per-channel atomic peak and RMS values and a
 * clip flag. The tests read those atomics directly. A reader takes a value with exchange(0.0f),
 * and the next measure then builds up from zero instead of from the old maximum. noteClipping sets
 * only the flag and leaves peak and RMS at zero.
 */
#include "core/MeterLevels.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using kelm::core::MeterLevels;

// Each channel gets 480 samples of a sine with a 48-sample period, which is exactly ten cycles.
// Sample 12 hits sin(π/2), so the peak equals the amplitude. The RMS is amplitude/√2, so 0.5 gives
// about 0.3536.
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
    levels.measure (sine (2, 0.1f));
    // The quieter 0.1 block did not lower the 0.5 already kept, and exchange leaves zero behind
    // for the next reader.
    EXPECT_NEAR (levels.peak[1].exchange (0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR (levels.rms[0].exchange (0.0f), 0.5f / std::sqrt (2.0f), 1e-5f);
    EXPECT_FALSE (levels.clip.load());

    // After the take, this 0.1 block is the only one measured, so the peak is 0.1 rather than the
    // old 0.5.
    levels.measure (sine (2, 0.1f));
    EXPECT_NEAR (levels.peak[1].load(), 0.1f, 1e-6f);
}

TEST (MeterLevels, ClipsAboveFullScaleAndMeasuresOnlyPresentChannels)
{
    MeterLevels levels;
    // A mono block fills only slot 0, and the second channel's slots keep their starting zero.
    levels.measure (sine (1, 1.5f));
    EXPECT_TRUE (levels.clip.load());
    EXPECT_NEAR (levels.peak[0].load(), 1.5f, 1e-6f);
    EXPECT_EQ (levels.peak[1].load(), 0.0f);
    EXPECT_EQ (levels.rms[1].load(), 0.0f);

    MeterLevels silent;
    auto cleared = sine (2, 0.7f);
    // The buffer is silenced before measuring, so both values stay at zero.
    cleared.clear();
    silent.measure (cleared);
    EXPECT_EQ (silent.peak[0].load(), 0.0f);
    EXPECT_EQ (silent.rms[0].load(), 0.0f);
}

// A NaN from the host must not hide the loud samples around it.
TEST (MeterLevels, PeakIgnoresNaNButKeepsTheSamplesAroundIt)
{
    // The NaN is placed at both ends of the block and in between, so a NaN at the first or last
    // sample cannot drop its neighbours either.
    for (const auto nanAt : { 0, 5, 200, 478, 479 })
    {
        auto block = sine (2, 0.2f);
        // The sine is only 0.2 here, so -0.9 is the largest magnitude, and the expected 0.9 shows
        // the peak is taken as an absolute value.
        block.setSample (0, 7, -0.9f);
        block.setSample (0, nanAt, std::numeric_limits<float>::quiet_NaN());
        MeterLevels levels;
        levels.measure (block);
        EXPECT_EQ (levels.peak[0].load(), 0.9f) << "NaN at " << nanAt;
    }
}
// With no view open only clipping is noted: past full scale on either channel, anywhere in the
// block (also beyond the four-sample steps), never for a NaN; and nothing else is measured.
TEST (MeterLevels, NotesClippingAloneWhenNothingIsMeasured)
{
    struct Case
    {
        const char* what;
        int channel, sample;
        float value;
        bool clips;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The block is 66 samples long, which is sixteen steps of four plus two samples. Sample 65
    // therefore lies in the short remainder.
    const Case cases[] = {
        { "full scale", 0, 5, 1.0f, false },  { "past it, left", 0, 5, 1.01f, true },
        { "negative, right", 1, 60, -1.5f, true }, { "in the last, short step", 1, 65, 2.0f, true },
        { "NaN", 0, 3, nan, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> block (2, 66);
        block.clear();
        block.setSample (c.channel, c.sample, c.value);
        MeterLevels levels;
        levels.noteClipping (block);
        EXPECT_EQ (levels.clip.load(), c.clips) << c.what;
        // A zero peak after noteClipping confirms that the call measures nothing.
        EXPECT_EQ (levels.peak[0].load(), 0.0f) << c.what << ": nothing measured";
    }

    // A silent block must leave the flag down.
    juce::AudioBuffer<float> cleared (2, 64);
    cleared.clear();
    MeterLevels levels;
    levels.noteClipping (cleared);
    EXPECT_FALSE (levels.clip.load());
}
} // namespace

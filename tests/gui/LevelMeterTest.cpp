/*
 * Tests a level meter that reads peak and RMS values from a shared MeterLevels record and keeps
 * time with an injected clock. Each fixture test writes values into the record, moves the fake
 * time forward and calls timerCallback directly. It then checks the per-channel state (peakDb,
 * rmsDb, holdDb) or pixels in a snapshot of the meter. The layout and scale-label tests build
 * their own meters at several sizes and read getLayout. A cached image that counts invalidations
 * shows whether the meter keeps asking to be repainted once it has settled.
 */
#include "SyntheticMouse.h"
#include "gui/LevelMeter.h"
#include "gui/kelm_Typography.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using kelm::gui::LevelMeter;

/** Counts a component's requests to be painted again, which reach its cached image even
    without a window; the snapshots the tests take do not go through it. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    // Both invalidation calls raise the count and then report true, because the count is positive
    // right after the increment.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}

    // Grows by one for every invalidateAll or invalidate the meter's repaints cause; the test
    // compares it before and after ticks.
    int count = 0;
};

/** A stereo "in" meter of the delay editor's size on its own record, with a clock that only
    moves when the test says so. */
class LevelMeterTest : public testing::Test
{
protected:
    LevelMeterTest()
    {
        meter.setBounds (0, 0, 36, 215);
        // The clock returns nowMs, so time moves only when tickAfter adds to it. It starts at a
        // nonzero time.
        meter.setClock ([this] { return nowMs; });
    }

    /** One timer tick after `ms` of silence or of whatever the record holds. */
    void tickAfter (double ms)
    {
        nowMs += ms;
        // No real timer runs here; each tick is this direct call, made after the clock has moved.
        meter.timerCallback();
    }

    void feed (int channel, float peak, float rms)
    {
        levels.peak[(size_t) channel] = peak;
        levels.rms[(size_t) channel] = rms;
    }

    juce::Colour pixelAt (int x, int y)
    {
        // The snapshot is clipped to the component at scale 1, so image coordinates are the
        // meter's own coordinates.
        return meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }

    kelm::core::MeterLevels levels;
    const kelm::gui::Theme theme = kelm::gui::makeTheme (juce::Colour (0xff4a3fc9));
    double nowMs = 10000.0;
    // Declared after levels and theme because the meter is built from both, and members are
    // initialised in declaration order.
    LevelMeter meter { levels, theme, 2, "in" };
};

TEST (LevelMeterLayout, PartsFollowSizeChannelsAndCaption)
{
    struct Case
    {
        const char* what;
        int channels;
        const char* label;
        juce::Rectangle<float> caption;
        float barTop, barHeight;
        juce::Rectangle<float> firstBar, secondBar;
    };
    const juce::Rectangle<float> none;
    // At 36 × 215 the two bars are 16.5 wide with a 3-pixel gap (16.5 + 3 + 16.5 = 36) and start
    // at y 8, below the lamp. A 13-pixel caption at y 202 leaves 202 − 8 − 1 = 193 for the bars.
    // Without a caption they get 215 − 8 = 207.
    for (const auto& c : { Case { "stereo with caption", 2, "in", { 0, 202, 36, 13 }, 8, 193, { 0, 8, 16.5f, 193 }, { 19.5f, 8, 16.5f, 193 } },
                           Case { "mono fills the width", 1, "out", { 0, 202, 36, 13 }, 8, 193, { 0, 8, 36, 193 }, none },
                           Case { "no caption, bars reach the bottom", 2, "", none, 8, 207, { 0, 8, 16.5f, 207 }, { 19.5f, 8, 16.5f, 207 } },
                           Case { "zero channels count as one", 0, "in", { 0, 202, 36, 13 }, 8, 193, { 0, 8, 36, 193 }, none } })
    {
        kelm::core::MeterLevels levels;
        LevelMeter meter (levels, kelm::gui::makeTheme (juce::Colour (0xff4a3fc9)), c.channels, c.label);
        meter.setBounds (0, 0, 36, 215);
        const auto layout = meter.getLayout();
        EXPECT_EQ (layout.lamp, juce::Rectangle<float> (1, 0.5f, 34, 5)) << c.what;
        EXPECT_EQ (layout.caption, c.caption) << c.what;
        EXPECT_FLOAT_EQ (layout.barTop, c.barTop) << c.what;
        EXPECT_FLOAT_EQ (layout.barHeight, c.barHeight) << c.what;
        EXPECT_EQ (layout.bars[0], c.firstBar) << c.what;
        // Only stereo cases have a second bar to check; in the mono rows the empty rectangle is a
        // placeholder.
        if (c.channels == 2)
        {
            EXPECT_EQ (layout.bars[1], c.secondBar) << c.what;
        }
    }
}

TEST_F (LevelMeterTest, SilenceDrawsAnEmptyTrackWithoutLines)
{
    tickAfter (33);
    // (5, 150) lies low in bar 0's track, where any nonzero RMS would paint a zone colour.
    EXPECT_EQ (pixelAt (5, 150), theme.surface);
    EXPECT_TRUE (pixelAt (8, 201).isTransparent()) << "no peak line under the track";
}

TEST_F (LevelMeterTest, RmsBarIsColouredByZoneUpToItsLevel)
{
    // Bar 0 spans y 8 to 201; -18 dB is at y 65, -6 dB at y 27.
    feed (0, 0.25f, 0.25f); // about -12 dB, top at y 47
    tickAfter (33);
    // y 150 is below the −18 dB line, so it shows the low zone; y 55 lies between that line (y 65)
    // and the −12 dB top (y 47), so it shows the mid zone.
    EXPECT_EQ (pixelAt (5, 150), theme.meterLow);
    EXPECT_EQ (pixelAt (5, 55), theme.meterMid);
    EXPECT_EQ (pixelAt (5, 22), theme.surface) << "nothing above the level";
    EXPECT_EQ (pixelAt (25, 150), theme.surface) << "the silent channel shows no bar";

    feed (0, 1.0f, 1.0f);
    tickAfter (33);
    // At full scale the fill reaches y 22, above the −6 dB line at y 27, so that pixel turns to
    // the hot colour.
    EXPECT_EQ (pixelAt (5, 22), theme.meterHot);
}

TEST_F (LevelMeterTest, PeakFallsAt30AndRmsAt24DbPerSecondWhileHoldWaits)
{
    feed (0, 1.0f, 1.0f);
    tickAfter (33);
    EXPECT_FLOAT_EQ (meter.getChannelState (0).peakDb, 0.0f);

    // Ten 100 ms steps make one second: the peak falls 30 dB and the RMS 24 dB from 0 dB, while
    // the hold has not yet moved.
    for (int i = 0; i < 10; ++i)
        tickAfter (100);
    const auto& channel = meter.getChannelState (0);
    EXPECT_NEAR (channel.peakDb, -30.0f, 1e-3f);
    EXPECT_NEAR (channel.rmsDb, -24.0f, 1e-3f);
    EXPECT_FLOAT_EQ (channel.holdDb, 0.0f);

    for (int i = 0; i < 5; ++i)
        tickAfter (100);
    EXPECT_FLOAT_EQ (channel.holdDb, 0.0f) << "held for 1.5 s";

    for (int i = 0; i < 5; ++i)
        tickAfter (100);
    // The hold waits 1.5 s after the peak; the last 0.5 s at 30 dB/s brings it to −15 dB. Over the
    // same 2 s the peak would reach −60 dB, which is the floor.
    EXPECT_NEAR (channel.holdDb, -15.0f, 1e-3f) << "then falls at 30 dB/s";
    EXPECT_FLOAT_EQ (channel.peakDb, -60.0f) << "stops at the floor";
}

TEST_F (LevelMeterTest, ALouderPeakRestartsTheHold)
{
    feed (1, 0.1f, 0.1f); // -20 dB
    tickAfter (33);
    // 33 ms plus 14 × 100 ms is still short of the 1.5 s hold, so channel 1 holds −20 dB when the
    // louder peak arrives.
    for (int i = 0; i < 14; ++i)
        tickAfter (100);
    feed (1, 0.5f, 0.1f); // about -6 dB
    tickAfter (100);
    for (int i = 0; i < 14; ++i)
        tickAfter (100);
    // 1.4 s after the louder peak the hold still reads 20·log10(0.5) ≈ −6.02 dB. Had the hold
    // timer kept counting from the first peak, it would already be falling.
    EXPECT_NEAR (meter.getChannelState (1).holdDb, 20.0f * std::log10 (0.5f), 1e-3f);
}

TEST_F (LevelMeterTest, APauseLongerThan100MsFallsAs100Ms)
{
    feed (0, 1.0f, 1.0f);
    tickAfter (33);
    tickAfter (2000);
    // The 2000 ms gap counts as 100 ms: 30 dB/s × 0.1 s = 3 dB for the peak and 24 dB/s × 0.1 s =
    // 2.4 dB for the RMS.
    EXPECT_NEAR (meter.getChannelState (0).peakDb, -3.0f, 1e-3f);
    EXPECT_NEAR (meter.getChannelState (0).rmsDb, -2.4f, 1e-3f);
}

TEST_F (LevelMeterTest, ClipLampLatchesUntilClickedAndTheClickClearsBothHolds)
{
    // (18, 3) lies inside the lamp rectangle (1, 0.5, 34, 5). When unlit, the lamp is the theme's
    // edge colour at alpha 0x8c; the red and blue checks allow 2 levels of difference.
    const auto lampDim = pixelAt (18, 3);
    EXPECT_EQ (lampDim.getAlpha(), 0x8c);
    EXPECT_NEAR (lampDim.getRed(), theme.edge.getRed(), 2);
    EXPECT_NEAR (lampDim.getBlue(), theme.edge.getBlue(), 2);

    juce::AudioBuffer<float> loud (2, 64);
    loud.clear();
    // Channel 0 goes above full scale at 1.5, while channel 1 peaks at 0.5, below it.
    loud.setSample (0, 10, 1.5f);
    loud.setSample (1, 20, 0.5f);
    levels.measure (loud);
    // 60 × 33 ms is about 2 s, longer than the 1.5 s hold, yet the lamp stays latched.
    for (int i = 0; i < 60; ++i)
        tickAfter (33);
    EXPECT_EQ (pixelAt (18, 3), theme.meterClip) << "still lit two seconds later";

    kelm::test::SyntheticMouse mouse (meter);
    // The click lands in the bar area, not on the lamp, and still clears the lamp, the record's
    // clip flag and both hold lines.
    mouse.click ({ 18, 100 });
    EXPECT_EQ (pixelAt (18, 3), lampDim);
    EXPECT_FALSE (levels.clip.load());
    EXPECT_FLOAT_EQ (meter.getChannelState (0).holdDb, -60.0f);
    EXPECT_FLOAT_EQ (meter.getChannelState (1).holdDb, -60.0f);
}

TEST_F (LevelMeterTest, HoldLinesFallToTheFloorAndThenPaintingStops)
{
    auto* repaints = new RepaintCounter(); // the meter owns it
    meter.setCachedComponentImage (repaints);
    // JUCE forwards repaint requests to the cached image only while the component is visible.
    meter.setVisible (true);

    // Music peaking at -6 dB that stops.
    feed (0, 0.5f, 0.3f);
    feed (1, 0.4f, 0.25f);
    tickAfter (33);

    std::array<float, 2> holdsLastPainted {};
    // 200 × 33 ms is 6.6 s, enough for a −6 dB hold to wait 1.5 s and then fall the remaining 54
    // dB at 30 dB/s (1.8 s).
    for (int tick = 0; tick < 200; ++tick) // over six seconds of silence
    {
        const auto before = repaints->count;
        tickAfter (33);
        // Keeps the hold values at the last tick that caused a repaint, so the test knows what the
        // final picture showed.
        if (repaints->count > before)
            holdsLastPainted = { meter.getChannelState (0).holdDb, meter.getChannelState (1).holdDb };
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_FLOAT_EQ (meter.getChannelState (channel).holdDb, -60.0f) << channel;
        // The last picture may show the hold no more than 1 dB above the −60 dB floor.
        EXPECT_LE (holdsLastPainted[(size_t) channel], -59.0f)
            << "channel " << channel << ": the last picture still showed its hold line";
    }

    const auto settled = repaints->count;
    // Two more seconds of silence must not cause a single invalidation.
    for (int tick = 0; tick < 60; ++tick)
        tickAfter (33);
    EXPECT_EQ (repaints->count, settled) << "a meter at rest asks for no painting";
}

/** Whether a colour lies between two others, as text anti-aliased onto a plain ground does. */
bool isBlendOf (juce::Colour colour, juce::Colour ground, juce::Colour ink)
{
    // The blend amount t comes from the red channel alone, and is 0 when ground and ink share
    // their red. For example, ground red 200, ink red 100 and pixel red 150 give t = 0.5. Green
    // and blue must then lie within 6 levels of the same point between ground and ink, and t may
    // overshoot either end by 0.05.
    const auto amount = [] (int value, int from, int to) { return from == to ? 0.0f : (float) (value - from) / (float) (to - from); };
    const auto t = amount (colour.getRed(), ground.getRed(), ink.getRed());
    const auto near = [t] (int value, int from, int to) { return std::abs ((float) value - ((float) from + t * (float) (to - from))) <= 6.0f; };
    return t >= -0.05f && t <= 1.05f && near (colour.getGreen(), ground.getGreen(), ink.getGreen())
           && near (colour.getBlue(), ground.getBlue(), ink.getBlue());
}

// At 100 % the scale's digits sit on the track's colour alone at every level: no outline, gap,
// tick, fill, peak or hold line runs through their boxes, which stay where the labels were,
// just above their ticks. The levels rise past each label in half-decibel steps, the RMS 3 dB
// below the peak, so every edge of the fill and every line crosses each box on the way.
TEST (LevelMeterScale, NothingCrossesAScaleLabelAtAnyLevel)
{
    const auto theme = kelm::gui::makeTheme (juce::Colour (0xff4a3fc9));
    const auto typefaces = kelm::gui::acquireTypefaces();
    struct Case
    {
        const char* what;
        int channels, width, height;
    };
    // 125 levels, from −61 to +1 dB in exact half-decibel float steps, so the sweep covers levels
    // below the floor and above full scale.
    for (const auto& c : { Case { "the editor's stereo meter", 2, 36, 215 }, Case { "a shorter one", 2, 36, 180 },
                           Case { "a narrow mono meter", 1, 16, 180 } })
    for (float peakDb = -61.0f; peakDb <= 1.0f; peakDb += 0.5f)
    {
        kelm::core::MeterLevels levels;
        LevelMeter meter (levels, theme, c.channels, "in");
        meter.setBounds (0, 0, c.width, c.height);
        // Both channels are written even for the mono meter; it only reads the first.
        for (int channel = 0; channel < 2; ++channel)
        {
            // The −100 dB floor keeps the lowest levels as tiny gains rather than zero.
            levels.peak[(size_t) channel] = juce::Decibels::decibelsToGain (peakDb, -100.0f);
            levels.rms[(size_t) channel] = juce::Decibels::decibelsToGain (peakDb - 3.0f, -100.0f);
        }
        meter.timerCallback();
        const auto image = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
        const auto layout = meter.getLayout();
        const auto bottom = layout.barTop + layout.barHeight;

        ASSERT_EQ (layout.scaleLabels.size(), 3u) << c.what;
        for (const auto& [text, box] : layout.scaleLabels)
        {
            const auto what = juce::String (c.what) + ", " + text + ", peak " + juce::String (peakDb) + " dB";
            const auto db = text.getFloatValue();
            // Maps −60…0 dB onto bottom…barTop. For the editor's meter (barTop 8, height 193), −12
            // dB gives 201 − 48/60 × 193 ≈ 46.6.
            const auto tickY = bottom - (db + 60.0f) / 60.0f * layout.barHeight;
            // A label sits one pixel above its tick, except the 0 dB label: its tick is at the
            // very top, so its box ends 11 pixels below barTop.
            EXPECT_NEAR ((float) box.getBottom(), db == 0.0f ? layout.barTop + 11.0f : tickY - 1.0f, 1.0f) << what;
            // c.width / 2 is integer division: 18 for the 36-wide meters and 8 for the 16-wide
            // one.
            EXPECT_NEAR (box.getCentreX(), c.width / 2, 1) << what << ": centred";

            int inkPixels = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // ASSERT_TRUE returns from the whole test body at the first stray pixel, so a
                    // failing level does not flood the log.
                    ASSERT_TRUE (isBlendOf (pixel, theme.surface, theme.textSecondary))
                        << what << ": something else at " << x << ", " << y << ": " << pixel.toDisplayString (true);
                    // Counts a pixel as ink when it is at least 0.2 darker than the track.
                    inkPixels += pixel.getBrightness() < theme.surface.getBrightness() - 0.2f ? 1 : 0;
                }
            EXPECT_GT (inkPixels, 5) << what << ": the digits are drawn";
        }
    }
}

// A broken host may hand over an infinite sample; the meter must come back down.
TEST_F (LevelMeterTest, AnInfiniteLevelShowsFullScaleAndFallsAgain)
{
    // An infinite peak and RMS must clamp to 0 dB rather than stick there, then fall at the normal
    // rates.
    feed (0, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    tickAfter (33);
    EXPECT_FLOAT_EQ (meter.getChannelState (0).peakDb, 0.0f);
    for (int i = 0; i < 10; ++i)
        tickAfter (100);
    EXPECT_NEAR (meter.getChannelState (0).peakDb, -30.0f, 1e-3f);
    EXPECT_NEAR (meter.getChannelState (0).rmsDb, -24.0f, 1e-3f);
}
} // namespace

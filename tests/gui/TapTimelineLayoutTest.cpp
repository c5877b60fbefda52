/*
 * Checks TapTimelineLayout, which turns the delay's time, sync, feedback and ping-pong values plus
 * a view size into a plot rectangle, echo dots, an envelope and a last time label. Each test
 * builds a layout through its constructor, then reads the derived members or calls dots(),
 * envelope(), yForLevel() and lastTimeLabel(). The time axis spans 2000 ms across the plot width,
 * so in the 532 x 200 editor view one millisecond is 452 / 2000 = 0.226 px. Table-driven cases
 * print their description on failure.
 */
#include "plugins/delay/TapTimelineLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::TapTimelineLayout;

// The size the delay editor gives the view.
TapTimelineLayout editorLayout (float time, float sync, float feedback, float pingpong = 0.0f)
{
    // The last two arguments are width and height. Every test after the first uses this 532 x 200
    // view, whose plot is (53, 12, 452, 160).
    return { time, sync, feedback, pingpong, 532.0f, 200.0f };
}

TEST (TapTimelineLayout, PlotFollowsTheViewSize)
{
    struct Case
    {
        float width, height;
        juce::Rectangle<float> plot;
        float axisY, amplitude;
    };
    // The expected plots leave 53 px on the left, 27 on the right, 12 above and 28 below: 532 - 80
    // = 452 and 200 - 40 = 160. axisY is the plot bottom and amplitude is the plot height less 14.
    // At 70 x 40 the width and height would go negative and are expected as 0, with amplitude 0
    // rather than -14, while the origin stays at (53, 12).
    for (const auto& c : { Case { 532.0f, 200.0f, { 53.0f, 12.0f, 452.0f, 160.0f }, 172.0f, 146.0f },
                           Case { 1064.0f, 400.0f, { 53.0f, 12.0f, 984.0f, 360.0f }, 372.0f, 346.0f },
                           Case { 70.0f, 40.0f, { 53.0f, 12.0f, 0.0f, 0.0f }, 12.0f, 0.0f },
                           Case { 0.0f, 0.0f, { 53.0f, 12.0f, 0.0f, 0.0f }, 12.0f, 0.0f } })
    {
        // Only the size varies here, and the size string labels each failure.
        const TapTimelineLayout layout (500.0f, 0.0f, 50.0f, 0.0f, c.width, c.height);
        const auto size = juce::String (c.width) + " x " + juce::String (c.height);
        EXPECT_EQ (layout.plot, c.plot) << size;
        EXPECT_FLOAT_EQ (layout.axisY, c.axisY) << size;
        EXPECT_FLOAT_EQ (layout.amplitude, c.amplitude) << size;
    }
}

TEST (TapTimelineLayout, DelayFeedbackAndPingPongFromTheParameterValues)
{
    struct Case
    {
        const char* what;
        float time, sync, feedback, pingpong;
        float delayMs, feedbackRatio;
        bool pingpongOn;
    };
    for (const auto& c : {
             // Sync 0 selects the free time in ms. Other sync values are truncated to an index
             // into note lengths at 120 BPM that ignore the time knob: 1 is 2000 ms, 3 is 500 ms
             // and 10 is 1000 / 3 ms, and an index past the table gives 1 ms. Feedback percent is
             // divided by 100, floored at 0.0001 and capped at 0.95. The delay is clamped to 1 to
             // 2000 ms, and ping-pong counts as on only above 0.5.
             Case { "free time", 500.0f, 0.0f, 50.0f, 0.0f, 500.0f, 0.5f, false },
             Case { "\"1/4\" is 500 ms at 120 BPM, whatever the knob says", 1234.0f, 3.0f, 50.0f, 1.0f, 500.0f, 0.5f, true },
             Case { "\"1/1\" fills the span", 100.0f, 1.0f, 50.0f, 0.0f, 2000.0f, 0.5f, false },
             Case { "\"1/4T\"", 100.0f, 10.0f, 50.0f, 0.0f, 1000.0f / 3.0f, 0.5f, false },
             Case { "the sync value is truncated", 100.0f, 3.9f, 50.0f, 0.0f, 500.0f, 0.5f, false },
             Case { "a sync index outside the table clamps to 1 ms", 500.0f, 13.0f, 50.0f, 0.0f, 1.0f, 0.5f, false },
             Case { "missing values", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0001f, false },
             Case { "beyond the span and the stable feedback", 2500.0f, 0.0f, 100.0f, 0.5f, 2000.0f, 0.95f, false },
             Case { "ping-pong above one half", 500.0f, 0.0f, 50.0f, 0.51f, 500.0f, 0.5f, true } })
    {
        const auto layout = editorLayout (c.time, c.sync, c.feedback, c.pingpong);
        EXPECT_FLOAT_EQ (layout.delayMs, c.delayMs) << c.what;
        EXPECT_FLOAT_EQ (layout.feedbackRatio, c.feedbackRatio) << c.what;
        EXPECT_EQ (layout.pingpong, c.pingpongOn) << c.what;
    }
}

TEST (TapTimelineLayout, OneDotPerAudibleEchoInsideTheSpan)
{
    struct Case
    {
        const char* what;
        float time, sync, feedback;
        std::vector<float> x, levels, radii;
    };
    for (const auto& c : {
             // Repeat n sits at x = 53 + n * delay / 2000 * 452, so at 500 ms the dots fall at
             // 166, 279 and so on. Its level is ratio^n and its radius is 3 + 10 * level, so a
             // level of 0.25 gives 5.5. Dots stop at the span end, where 2000 ms lands exactly on
             // 505, and before repeats quieter than 2 %, so 10 % keeps 0.1 but drops 0.01.
             Case { "500 ms at 50 %: the last dot exactly on the right edge", 500.0f, 0.0f, 50.0f,
                    { 53.0f, 166.0f, 279.0f, 392.0f, 505.0f },
                    { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f },
                    { 13.0f, 8.0f, 5.5f, 4.25f, 3.625f } },
             Case { "0 %: only the dry sound", 500.0f, 0.0f, 0.0f, { 53.0f }, { 1.0f }, { 13.0f } },
             Case { "\"1/1\": one repeat, at the right edge", 100.0f, 1.0f, 50.0f, { 53.0f, 505.0f }, { 1.0f, 0.5f },
                    { 13.0f, 8.0f } },
             Case { "\"1/4\" as 500 ms", 1234.0f, 3.0f, 50.0f, { 53.0f, 166.0f, 279.0f, 392.0f, 505.0f },
                    { 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f },
                    { 13.0f, 8.0f, 5.5f, 4.25f, 3.625f } },
             Case { "10 %: the second repeat is below 2 %", 300.0f, 0.0f, 10.0f, { 53.0f, 120.8f }, { 1.0f, 0.1f },
                    { 13.0f, 4.0f } } })
    {
        const auto layout = editorLayout (c.time, c.sync, c.feedback);
        const auto dots = layout.dots();
        ASSERT_EQ (dots.size(), c.x.size()) << c.what;
        for (size_t i = 0; i < dots.size(); ++i)
        {
            EXPECT_NEAR (dots[i].x, c.x[i], 1.0e-3f) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].level, c.levels[i]) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].radius, c.radii[i]) << c.what << ", dot " << i;
            // Without ping-pong, y equals levelY, and levelY must match what yForLevel gives for
            // the expected level.
            EXPECT_FLOAT_EQ (dots[i].levelY, layout.yForLevel (c.levels[i])) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].y, dots[i].levelY) << c.what << ", dot " << i;
        }
    }
}

TEST (TapTimelineLayout, HighFeedbackAtTheShortestTimeStopsAt24Dots)
{
    // At 1 ms every repeat fits in the span, and 0.95^23 is still about 0.31, far above 2 %, so
    // only the cap of 24 dots ends the list. The last dot is 23 ms in, about 5.2 px right of the
    // plot's left edge.
    const auto layout = editorLayout (1.0f, 0.0f, 95.0f);
    const auto dots = layout.dots();
    ASSERT_EQ (dots.size(), 24u);
    EXPECT_NEAR (dots.back().x, 53.0f + 23.0f / 2000.0f * 452.0f, 1.0e-4f) << "crowded at the left edge";
    EXPECT_NEAR (dots.back().level, std::pow (0.95f, 23.0f), 1.0e-6f);

    // Both envelope tests imply a sample every 2000 / 64 = 31.25 ms, so at a 1 ms delay the second
    // point lies 31.25 repeats in.
    const auto envelope = layout.envelope();
    EXPECT_FLOAT_EQ (envelope[0].y, layout.yForLevel (1.0f));
    EXPECT_NEAR (envelope[1].y, layout.yForLevel (0.2015f), 0.05f) << "0.95 ^ 31.25";
    EXPECT_GT (envelope[4].y, layout.yForLevel (0.01f)) << "close to silence by the fourth point";
}

TEST (TapTimelineLayout, EnvelopePassesThroughTheEchoes)
{
    const auto layout = editorLayout (500.0f, 0.0f, 50.0f);
    const auto envelope = layout.envelope();
    const auto dots = layout.dots();

    EXPECT_FLOAT_EQ (envelope.front().x, layout.plot.getX());
    EXPECT_FLOAT_EQ (envelope.back().x, layout.plot.getRight());
    // Every 16th point lies on a multiple of 500 ms, where the echoes are.
    for (size_t i = 0; i < dots.size(); ++i)
    {
        // With a 500 ms delay, the 31.25 ms step meets an echo every 16 points, so the last dot at
        // 2000 ms is envelope point 64, on the plot's right edge.
        EXPECT_FLOAT_EQ (envelope[i * 16].x, dots[i].x) << "echo " << i;
        EXPECT_FLOAT_EQ (envelope[i * 16].y, dots[i].levelY) << "echo " << i;
    }
}

TEST (TapTimelineLayout, PingPongAlternatesTheDotsInsideThePlot)
{
    for (const auto feedback : { 50.0f, 95.0f })
    {
        // At ping-pong 1.0 with a 250 ms delay, each odd repeat is expected 20 px above its level
        // line and each even one 20 px below. The dot is then clamped so it stays whole inside the
        // plot, between 12 + radius and 172 - radius.
        const auto layout = editorLayout (250.0f, 0.0f, feedback, 1.0f);
        const auto dots = layout.dots();
        ASSERT_GT (dots.size(), 4u);
        EXPECT_EQ (dots[0].y, dots[0].levelY) << "the dry sound never moves";

        for (size_t i = 1; i < dots.size(); ++i)
        {
            const auto& dot = dots[i];
            const auto wanted = dot.levelY + (i % 2 == 1 ? -20.0f : 20.0f);
            const auto top = layout.plot.getY() + dot.radius;
            const auto bottom = layout.plot.getBottom() - dot.radius;
            EXPECT_FLOAT_EQ (dot.y, juce::jlimit (top, bottom, wanted)) << feedback << " %, dot " << i;
        }
    }

    // Where the clamps bite: at 95 % the first repeat would leave the top, at 50 % the fourth
    // the bottom.
    const auto loud = editorLayout (250.0f, 0.0f, 95.0f, 1.0f).dots();
    // At 95 % the first repeat has level 0.95 and radius 12.5, so its clamped centre is 24.5.
    EXPECT_FLOAT_EQ (loud[1].y, 12.0f + loud[1].radius);
    const auto soft = editorLayout (250.0f, 0.0f, 50.0f, 1.0f).dots();
    // At 50 % the fourth repeat has level 0.0625 and radius 3.625, so it is pinned at 168.375.
    EXPECT_FLOAT_EQ (soft[4].y, 172.0f - soft[4].radius);
}

TEST (TapTimelineLayout, LastTimeLabelSaysWhenEchoesGoOnBeyondTwoSeconds)
{
    struct Case
    {
        const char* what;
        float time, feedback;
        const char* label;
    };
    // The label reads ">2s" when the last repeat at or above 2 % lies past 2000 ms. At 50 % the
    // fifth repeat (0.03125) falls at 2500 ms. At 95 % the 76th repeat (0.95^76 is about 0.020)
    // ends at 76 ms with a 1 ms delay but at 7600 ms with 100 ms. A single 10 % repeat at 1900 ms
    // stays inside.
    for (const auto& c : { Case { "5 audible repeats of 500 ms", 500.0f, 50.0f, ">2s" },
                           Case { "no audible repeat", 500.0f, 0.0f, "2s" },
                           Case { "76 repeats of 1 ms", 1.0f, 95.0f, "2s" },
                           Case { "76 repeats of 100 ms", 100.0f, 95.0f, ">2s" },
                           Case { "one repeat of 1900 ms", 1900.0f, 10.0f, "2s" } })
        EXPECT_EQ (editorLayout (c.time, 0.0f, c.feedback).lastTimeLabel(), c.label) << c.what;
}
} // namespace

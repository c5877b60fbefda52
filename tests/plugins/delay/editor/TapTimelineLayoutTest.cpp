/*
 * Checks TapTimelineLayout, which turns the delay settings and a view size into what the timeline
 * draws: the plot rectangle, the echo dots with their levels, radii and sides, the envelope curve
 * and the last time label. Most cases use the editor's 532 by 200 view, where the plot runs from x
 * 53 to 505 for 2000 ms and its axis sits at y 172. The last test runs the DelayEngine on a burst
 * and compares each drawn repeat's level and side with what the engine plays.
 */
#include "ProcessorHarness.h"
#include "plugins/delay/editor/TapTimelineLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::DelayEngine;
using kelm::plugins::kelmdelay::TapTimelineLayout;

/** The settings the timeline draws; tone and mix do not show. */
DelayEngine::Settings settings (double delayMs, float feedback, bool pingPong = false)
{
    DelayEngine::Settings result;
    result.delayMs = delayMs;
    result.feedback = feedback;
    result.pingPong = pingPong;
    return result;
}

// The size the delay editor gives the view.
TapTimelineLayout editorLayout (double delayMs, float feedback, bool pingPong = false)
{
    // The settings and the view size the delay editor gives the timeline.
    return { settings (delayMs, feedback, pingPong), 532.0f, 200.0f };
}

TEST (TapTimelineLayout, PlotFollowsTheViewSize)
{
    struct Case
    {
        float width, height;
        juce::Rectangle<float> plot;
        float axisY, amplitude;
    };
    // The left margin of 53 and top margin of 12 stay fixed. At 532 by 200 the plot is 452 by 160,
    // amplitude is 14 less than the plot's height, and the axis is on the plot's bottom. A view
    // smaller than the margins gives an empty plot at the margin corner.
    for (const auto& c : { Case { 532.0f, 200.0f, { 53.0f, 12.0f, 452.0f, 160.0f }, 172.0f, 146.0f },
                           Case { 1064.0f, 400.0f, { 53.0f, 12.0f, 984.0f, 360.0f }, 372.0f, 346.0f },
                           Case { 70.0f, 40.0f, { 53.0f, 12.0f, 0.0f, 0.0f }, 12.0f, 0.0f },
                           Case { 0.0f, 0.0f, { 53.0f, 12.0f, 0.0f, 0.0f }, 12.0f, 0.0f } })
    {
        const TapTimelineLayout layout (settings (500.0, 0.5f), c.width, c.height);
        const auto size = juce::String (c.width) + " x " + juce::String (c.height);
        EXPECT_EQ (layout.plot, c.plot) << size;
        EXPECT_FLOAT_EQ (layout.axisY, c.axisY) << size;
        EXPECT_FLOAT_EQ (layout.amplitude, c.amplitude) << size;
    }
}

TEST (TapTimelineLayout, DelayFeedbackAndPingPongAsTheEngineRunsThem)
{
    struct Case
    {
        const char* what;
        double delayMs;
        float feedback;
        bool pingPong;
        float feedbackRatio;
    };
    // The drawn feedback is clamped between 0.0001 and 0.95, while delay and ping-pong pass
    // through unchanged.
    for (const auto& c : { Case { "inside the span", 500.0, 0.5f, false, 0.5f },
                           Case { "the shortest delay", 1.0, 0.5f, false, 0.5f },
                           Case { "beyond the span, as \"1/1\" at 90 BPM", 2500.0, 0.5f, true, 0.5f },
                           Case { "no feedback, kept above 0 for the logarithms", 250.0, 0.0f, false, 0.0001f },
                           Case { "full feedback, held at the stable 95 %", 250.0, 1.0f, false, 0.95f } })
    {
        const auto layout = editorLayout (c.delayMs, c.feedback, c.pingPong);
        EXPECT_FLOAT_EQ (layout.delayMs, (float) c.delayMs) << c.what;
        EXPECT_FLOAT_EQ (layout.feedbackRatio, c.feedbackRatio) << c.what;
        EXPECT_EQ (layout.pingpong, c.pingPong) << c.what;
    }
}

TEST (TapTimelineLayout, OneDotPerAudibleEchoInsideTheSpan)
{
    struct Case
    {
        const char* what;
        double delayMs;
        float feedback;
        std::vector<float> x, levels, radii;
    };
    // x is 53 plus delay over 2000 ms times 452, so 500 ms steps by 113. The dry sound and the
    // first repeat are at level 1, and each later repeat multiplies by the feedback. Radius is 3
    // plus 10 times level, e.g. 0.5 gives 8. Dots stop past x 505 or below 2 %.
    for (const auto& c : {
             Case { "500 ms at 50 %: the first repeat as loud as the input, the last dot exactly on the right edge",
                    500.0, 0.5f, { 53.0f, 166.0f, 279.0f, 392.0f, 505.0f },
                    { 1.0f, 1.0f, 0.5f, 0.25f, 0.125f },
                    { 13.0f, 13.0f, 8.0f, 5.5f, 4.25f } },
             Case { "0 %: the dry sound and the one repeat, at full level", 500.0, 0.0f, { 53.0f, 166.0f },
                    { 1.0f, 1.0f }, { 13.0f, 13.0f } },
             Case { "2000 ms: one repeat, at the right edge", 2000.0, 0.5f, { 53.0f, 505.0f }, { 1.0f, 1.0f },
                    { 13.0f, 13.0f } },
             Case { "2500 ms, as \"1/1\" at 90 BPM: the first repeat lies beyond the span", 2500.0, 0.5f, { 53.0f },
                    { 1.0f }, { 13.0f } },
             Case { "\"1/4\" at 140 BPM", 60000.0 / 140.0, 0.5f,
                    { 53.0f, 149.857f, 246.714f, 343.571f, 440.429f },
                    { 1.0f, 1.0f, 0.5f, 0.25f, 0.125f },
                    { 13.0f, 13.0f, 8.0f, 5.5f, 4.25f } },
             Case { "10 %: the third repeat is below 2 %", 300.0, 0.1f, { 53.0f, 120.8f, 188.6f },
                    { 1.0f, 1.0f, 0.1f }, { 13.0f, 13.0f, 4.0f } } })
    {
        const auto layout = editorLayout (c.delayMs, c.feedback);
        const auto dots = layout.dots();
        ASSERT_EQ (dots.size(), c.x.size()) << c.what;
        for (size_t i = 0; i < dots.size(); ++i)
        {
            EXPECT_NEAR (dots[i].x, c.x[i], 1.0e-3f) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].level, c.levels[i]) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].radius, c.radii[i]) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].levelY, layout.yForLevel (c.levels[i])) << c.what << ", dot " << i;
            EXPECT_FLOAT_EQ (dots[i].y, dots[i].levelY) << c.what << ", dot " << i;
        }
    }
}

TEST (TapTimelineLayout, HighFeedbackAtTheShortestTimeStopsAt24Dots)
{
    // At 1 ms and 95 % the 24-dot cap comes first: the last dot is echo 23 at 23 ms, and its level
    // is 0.95 to the 22nd, since repeat 1 is at full level.
    const auto layout = editorLayout (1.0, 0.95f);
    const auto dots = layout.dots();
    ASSERT_EQ (dots.size(), 24u);
    EXPECT_NEAR (dots.back().x, 53.0f + 23.0f / 2000.0f * 452.0f, 1.0e-4f) << "crowded at the left edge";
    EXPECT_NEAR (dots.back().level, std::pow (0.95f, 22.0f), 1.0e-6f);

    const auto envelope = layout.envelope();
    EXPECT_FLOAT_EQ (envelope[0].y, layout.yForLevel (1.0f));
    EXPECT_NEAR (envelope[1].y, layout.yForLevel (0.2121f), 0.05f) << "0.95 ^ 30.25";
    EXPECT_GT (envelope[4].y, layout.yForLevel (0.01f)) << "close to silence by the fourth point";
}

TEST (TapTimelineLayout, EnvelopePassesThroughTheEchoes)
{
    const auto layout = editorLayout (500.0, 0.5f);
    const auto envelope = layout.envelope();
    const auto dots = layout.dots();

    EXPECT_FLOAT_EQ (envelope.front().x, layout.plot.getX());
    // The envelope covers the plot's full width, from its left edge to its right edge.
    EXPECT_FLOAT_EQ (envelope.back().x, layout.plot.getRight());
    // Every 16th point lies on a multiple of 500 ms, where the echoes are.
    for (size_t i = 0; i < dots.size(); ++i)
    {
        EXPECT_FLOAT_EQ (envelope[i * 16].x, dots[i].x) << "echo " << i;
        EXPECT_FLOAT_EQ (envelope[i * 16].y, dots[i].levelY) << "echo " << i;
    }
}

TEST (TapTimelineLayout, PingPongEnvelopeFallsOncePerRoundTrip)
{
    const auto layout = editorLayout (500.0, 0.5f, true);
    const auto envelope = layout.envelope();
    const auto dots = layout.dots();
    ASSERT_EQ (dots.size(), 5u);

    // Through the dry sound, the first round trip at the input's level and each right repeat,
    // which ends a round trip; a later left repeat, at the level of the right one after it,
    // lies below.
    for (size_t i = 0; i < dots.size(); ++i)
    {
        if (i % 2 == 0 || i == 1)
            EXPECT_FLOAT_EQ (envelope[i * 16].y, dots[i].levelY) << "echo " << i;
        else
            EXPECT_LT (envelope[i * 16].y, dots[i].levelY) << "echo " << i;
    }
}

TEST (TapTimelineLayout, PingPongAlternatesTheDotsInsideThePlot)
{
    for (const auto feedback : { 0.5f, 0.95f })
    {
        const auto layout = editorLayout (250.0, feedback, true);
        const auto dots = layout.dots();
        ASSERT_GT (dots.size(), 4u);
        EXPECT_EQ (dots[0].y, dots[0].levelY) << "the dry sound never moves";

        for (size_t i = 1; i < dots.size(); ++i)
        {
            const auto& dot = dots[i];
            // Odd repeats are raised 20 px and even ones lowered, then clamped so the whole dot
            // stays inside the plot.
            const auto wanted = dot.levelY + (i % 2 == 1 ? -20.0f : 20.0f);
            const auto top = layout.plot.getY() + dot.radius;
            const auto bottom = layout.plot.getBottom() - dot.radius;
            EXPECT_FLOAT_EQ (dot.y, juce::jlimit (top, bottom, wanted)) << "feedback " << feedback << ", dot " << i;
        }
    }

    // Where the clamps bite: at 95 % the first repeat would leave the top, at 50 % the eighth
    // the bottom.
    const auto loud = editorLayout (250.0, 0.95f, true).dots();
    // 12 is the plot's top and 172 its bottom in the editor's view.
    EXPECT_FLOAT_EQ (loud[1].y, 12.0f + loud[1].radius);
    const auto soft = editorLayout (250.0, 0.5f, true).dots();
    EXPECT_FLOAT_EQ (soft[8].y, 172.0f - soft[8].radius);
}

TEST (TapTimelineLayout, LastTimeLabelSaysWhenEchoesGoOnBeyondTwoSeconds)
{
    struct Case
    {
        const char* what;
        double delayMs;
        float feedback;
        bool pingPong;
        const char* label;
    };
    // The label says >2s when an audible repeat falls after 2000 ms. E.g. at 350 ms and 35 % the
    // levels are 1, 0.35, 0.1225, 0.043 and then 0.015, below 2 %, so the last audible repeat
    // plays at 1400 ms.
    for (const auto& c : { Case { "5 audible repeats of 500 ms", 500.0, 0.5f, false, ">2s" },
                           Case { "one repeat, inside the span", 500.0, 0.0f, false, "2s" },
                           Case { "76 repeats of 1 ms", 1.0, 0.95f, false, "2s" },
                           Case { "76 repeats of 100 ms", 100.0, 0.95f, false, ">2s" },
                           Case { "1900 ms at 10 %: the second repeat plays beyond", 1900.0, 0.1f, false, ">2s" },
                           Case { "1900 ms at 1 %: the second repeat is inaudible", 1900.0, 0.01f, false, "2s" },
                           Case { "one repeat of 2500 ms, as \"1/1\" at 90 BPM", 2500.0, 0.1f, false, ">2s" },
                           Case { "4 audible repeats of 350 ms", 350.0, 0.35f, false, "2s" },
                           Case { "ping-pong: 3 audible round trips of 700 ms", 350.0, 0.35f, true, ">2s" } })
        EXPECT_EQ (editorLayout (c.delayMs, c.feedback, c.pingPong).lastTimeLabel(), c.label) << c.what;
}

/** Which side of an engine's output a repeat comes out on. */
TapTimelineLayout::Side sideOf (float left, float right)
{
    using Side = TapTimelineLayout::Side;
    // A side counts as silent when it is below a thousandth of the other.
    if (right < 1.0e-3f * left)
        return Side::left;
    if (left < 1.0e-3f * right)
        return Side::right;
    return Side::both;
}

const char* nameOf (TapTimelineLayout::Side side)
{
    using Side = TapTimelineLayout::Side;
    return side == Side::both ? "both" : side == Side::left ? "left" : "right";
}

TEST (TapTimelineLayout, RepeatsHaveTheLevelsAndSidesTheEnginePlays)
{
    // The defaults, full wet with the tone open: a short burst passes the repeat filters as it
    // is, and at this level tanh is all but straight, so each repeat keeps the level the loop
    // gives it. The timeline draws each repeat at that level relative to the input.
    constexpr double sampleRate = 48000.0;
    // 350 ms at 48 kHz.
    constexpr int period = 16800; // 350 ms
    for (const auto pingPong : { false, true })
    {
        auto running = settings (350.0, 0.35f, pingPong);
        running.toneHz = 20000.0f;
        running.mix = 1.0f;
        const auto dots = TapTimelineLayout (running, 532.0f, 200.0f).dots();
        // Six dots with ping-pong and five without at these settings.
        ASSERT_EQ (dots.size(), pingPong ? 6u : 5u) << "ping-pong " << pingPong;

        DelayEngine engine;
        engine.prepare (sampleRate, running);
        // Long enough for a window after every drawn repeat.
        const auto input = kelm::test::burst ((int) dots.size() * period + 1000, 0.05f, 0.05f);
        auto out = input;
        engine.process (out, running);

        // RMS rather than peak: it does not depend on where the samples fall on the burst's wave.
        const auto inputLevel = input.getRMSLevel (0, 0, 300);
        const auto levelOf = [&out] (size_t repeat, int channel)
        { return out.getRMSLevel (channel, (int) repeat * period - 100, 300); };
        for (size_t i = 1; i < dots.size(); ++i)
        {
            const auto left = levelOf (i, 0);
            const auto right = levelOf (i, 1);
            const auto side = sideOf (left, right);
            EXPECT_STREQ (nameOf (dots[i].side), nameOf (side)) << "ping-pong " << pingPong << ", repeat " << i;

            const auto drawn = dots[i].level;
            // The louder side relative to the input RMS; it must match the drawn level within 1 %.
            const auto played = std::max (left, right) / inputLevel;
            EXPECT_NEAR (drawn, played, 0.01f * drawn) << "ping-pong " << pingPong << ", repeat " << i;
        }
    }
}
} // namespace

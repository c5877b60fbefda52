/*
 * Maps the engine's delay, feedback and ping-pong onto a plot. Time runs linearly from 0 at the
 * plot's left edge to spanMs at its right edge, and level runs from 0 at its bottom up to 1 at
 * amplitude above it. The constructor fixes the plot, the axis strip and amplitude from the view
 * size. envelope, dots and lastTimeLabel then place everything through xForTime and yForLevel, and
 * the dots and the label share repeatLevel.
 */
#include "TapTimelineLayout.h"

#include <cmath>

namespace kelm::plugins::kelmdelay
{
namespace
{
constexpr float inset = 12.0f;
constexpr float axisStripHeight = 16.0f;
constexpr float plotLeft = 53.0f;             // the inset and the level labels' column
constexpr float horizontalReserve = 80.0f;    // both insets, the level labels, half the last time label
constexpr float headroom = 14.0f;             // room above level 1 for the dry sound's dot
constexpr float audibleLevel = 0.02f;
constexpr float pingpongOffset = 20.0f;
} // namespace

TapTimelineLayout::TapTimelineLayout (const DelayEngine::Settings& settings, float width, float height)
    : delayMs ((float) settings.delayMs),
      feedbackRatio (juce::jlimit (0.0001f, model::share (model::feedback.max), settings.feedback)),
      pingpong (settings.pingPong)
{
    // For a 532 by 200 view: innerHeight 176, axisHeight 16, axisY 172, plot {53, 12, 452, 160},
    // and amplitude 146.
    const auto innerHeight = juce::jmax (height - 2.0f * inset, 0.0f);
    const auto axisHeight = juce::jmin (innerHeight, axisStripHeight);
    axisY = inset + innerHeight - axisHeight;
    plot = { plotLeft, inset, juce::jmax (width - horizontalReserve, 0.0f), innerHeight - axisHeight };

    // Never negative: in a very low view the picture flattens onto the baseline instead of
    // turning upside down below the plot.
    amplitude = juce::jmax (plot.getHeight() - headroom, 0.0f);
}

float TapTimelineLayout::xForTime (float ms) const noexcept
{
    // Not clamped, so times beyond spanMs land right of the plot. dots relies on this to stop.
    return ms / spanMs * plot.getWidth() + plot.getX();
}

float TapTimelineLayout::yForLevel (float level) const noexcept
{
    return plot.getBottom() - level * amplitude;
}

std::array<juce::Point<float>, TapTimelineLayout::envelopePointCount> TapTimelineLayout::envelope() const noexcept
{
    // One pass through the feedback loop spans this many delay times, more than one with
    // ping-pong.
    const auto passMs = delayMs * (float) DelayEngine::repeatsPerFeedbackPass (pingpong);
    std::array<juce::Point<float>, envelopePointCount> points;
    for (int i = 0; i < envelopePointCount; ++i)
    {
        const auto ms = (float) i * spanMs / (float) (envelopePointCount - 1);
        // The exponent is negative before the first pass ends, so the cap holds the curve at 1
        // until then. With ratio 0.5 and passMs 350, level is 1 at 350 ms, 0.5 at 700 ms and 0.25
        // at 1050 ms.
        const auto level = juce::jmin (1.0f, std::pow (feedbackRatio, ms / passMs - 1.0f));
        points[(size_t) i] = { xForTime (ms), yForLevel (level) };
    }
    return points;
}

std::vector<TapTimelineLayout::Dot> TapTimelineLayout::dots() const
{
    std::vector<Dot> result;
    // Dot 0 is always kept, since its level is 1 and it sits at the plot's left edge. The loop
    // ends at the first repeat past the right edge or below audibleLevel.
    for (int i = 0; i < maxDots; ++i)
    {
        const auto x = xForTime ((float) i * delayMs);
        if (x > plot.getRight())
            break;

        const auto level = repeatLevel (i);
        if (i > 0 && level < audibleLevel)
            break;

        // Level 1 gives radius 13, and level 0.02 gives 3.2.
        const auto radius = level * 10.0f + 3.0f;
        const auto levelY = yForLevel (level);
        const auto side = repeatSide (i);
        auto y = levelY;
        if (side == Side::left)
            y -= pingpongOffset;
        else if (side == Side::right)
            y += pingpongOffset;

        // Keeps the whole dot inside the plot vertically. If the plot is shorter than the dot, the
        // top bound wins.
        y = y < radius + plot.getY() ? radius + plot.getY() : juce::jmin (y, plot.getBottom() - radius);
        result.push_back ({ x, levelY, y, radius, level, side });
    }
    return result;
}

juce::String TapTimelineLayout::lastTimeLabel() const
{
    // The levels only fall, so the first repeat past the span tells whether any is audible.
    const auto firstRepeatBeyondSpan = (int) std::floor (spanMs / delayMs) + 1;
    // The span is shown in whole seconds after rounding.
    const auto spanText = juce::String (juce::roundToInt (spanMs / 1000.0f)) + "s";
    return repeatLevel (firstRepeatBeyondSpan) >= audibleLevel ? ">" + spanText : spanText;
}

float TapTimelineLayout::repeatLevel (int repeat) const noexcept
{
    if (repeat == 0)
        return 1.0f;
    // Integer division groups repeats into passes. With one repeat per pass, repeat 1 gets 0 steps
    // (level 1) and repeat 3 gets ratio².
    const auto feedbackSteps = (repeat - 1) / DelayEngine::repeatsPerFeedbackPass (pingpong);
    return std::pow (feedbackRatio, (float) feedbackSteps);
}

TapTimelineLayout::Side TapTimelineLayout::repeatSide (int repeat) const noexcept
{
    if (! pingpong || repeat == 0)
        return Side::both;
    // Odd repeats come out left and even ones right. Repeat 0, the dry sound, plays on both.
    return repeat % 2 == 1 ? Side::left : Side::right;
}
} // namespace kelm::plugins::kelmdelay

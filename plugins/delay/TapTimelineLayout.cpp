/*
 * Works out the geometry of the repeat timeline from the delay time, feedback and ping-pong
 * setting. It places a plot inside fixed insets, a decay envelope, and one dot per audible repeat.
 * Time maps across the plot's width up to spanMs, and level rises from the plot's bottom by
 * amplitude.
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
constexpr double audibleLevel = 0.02;
constexpr float pingpongOffset = 20.0f;
} // namespace

// Clamping the feedback ratio above 0 and below 1 keeps pow, and the logarithms in lastTimeLabel,
// finite.
TapTimelineLayout::TapTimelineLayout (const DelayEngine::Settings& settings, float width, float height)
    : delayMs ((float) settings.delayMs),
      feedbackRatio (juce::jlimit (0.0001f, 0.95f, settings.feedback)),
      pingpong (settings.pingPong)
{
    const auto innerHeight = juce::jmax (height - 2.0f * inset, 0.0f);
    const auto axisHeight = juce::jmin (innerHeight, axisStripHeight);
    axisY = inset + innerHeight - axisHeight;
    // For 400 by 200: inner height 176, axis strip from y 172, plot at (53, 12) sized 320 by 160,
    // amplitude 146.
    plot = { plotLeft, inset, juce::jmax (width - horizontalReserve, 0.0f), innerHeight - axisHeight };

    // Never negative: in a very low view the picture flattens onto the baseline instead of
    // turning upside down below the plot.
    amplitude = juce::jmax (plot.getHeight() - headroom, 0.0f);
}

float TapTimelineLayout::xForTime (float ms) const noexcept
{
    return ms / spanMs * plot.getWidth() + plot.getX();
}

float TapTimelineLayout::yForLevel (float level) const noexcept
{
    return plot.getBottom() - level * amplitude;
}

std::array<juce::Point<float>, TapTimelineLayout::envelopePointCount> TapTimelineLayout::envelope() const noexcept
{
    std::array<juce::Point<float>, envelopePointCount> points;
    for (int i = 0; i < envelopePointCount; ++i)
    {
        // The points run from 0 to spanMs inclusive. The envelope level, feedbackRatio raised to
        // ms / delayMs, meets each dot's level at its repeat time.
        const auto ms = (float) i * spanMs / (float) (envelopePointCount - 1);
        points[(size_t) i] = { xForTime (ms), yForLevel (std::pow (feedbackRatio, ms / delayMs)) };
    }
    return points;
}

std::vector<TapTimelineLayout::Dot> TapTimelineLayout::dots() const
{
    std::vector<Dot> result;
    for (int i = 0; i < maxDots; ++i)
    {
        const auto x = xForTime ((float) i * delayMs);
        if (x > plot.getRight())
            break;

        const auto level = std::pow (feedbackRatio, (float) i);
        // The dry dot at i = 0 is always kept. With feedback 0.35, levels 1, 0.35, 0.12 and 0.043
        // are drawn, and 0.015 ends the loop.
        if (i > 0 && level < (float) audibleLevel)
            break;

        const auto radius = level * 10.0f + 3.0f;
        const auto levelY = yForLevel (level);
        auto y = levelY;
        if (pingpong && i > 0)
            y += i % 2 == 1 ? -pingpongOffset : pingpongOffset;

        // Ping-pong repeats alternate 20 up and 20 down, and the radius then holds the dot inside
        // the plot. levelY keeps the unshifted height.
        y = y < radius + plot.getY() ? radius + plot.getY() : juce::jmin (y, plot.getBottom() - radius);
        result.push_back ({ x, levelY, y, radius, level });
    }
    return result;
}

juce::String TapTimelineLayout::lastTimeLabel() const
{
    // With feedback 0.35, ln 0.02 / ln 0.35 is about 3.7, so 3 repeats count as audible. The label
    // reads ">2s" when those 3 delays exceed spanMs.
    const auto audibleRepeats = (int) std::floor (std::log (audibleLevel) / std::log ((double) feedbackRatio));
    return (double) audibleRepeats * delayMs > spanMs ? ">2s" : "2s";
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include "plugins/delay/dsp/DelayEngine.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace kelm::plugins::kelmdelay
{
/** What the echo timeline shows for the settings the engine runs at, laid out in a view of a
    given size: the first two seconds across the plot, level 1 a little below its top and
    silence on its bottom edge. It only computes, so the picture can be checked by its numbers. */
class TapTimelineLayout
{
public:
    /** Where a sound comes out. */
    enum class Side
    {
        both,
        left,
        right
    };

    /** One sound on the timeline: dot 0 is the dry signal at time 0, dot i the i-th repeat. */
    struct Dot
    {
        float x;
        float levelY; // the height of its level
        float y;      // where it is drawn: off its level with ping-pong, always inside the plot
        float radius;
        float level;
        Side side;
    };

    /** The longest free time: every echo of the time knob starts on the plot. */
    static constexpr float spanMs = model::time.max;
    static constexpr int envelopePointCount = 65;
    static constexpr int maxDots = 24;

    TapTimelineLayout (const DelayEngine::Settings& settings, float width, float height);

    float xForTime (float ms) const noexcept;
    float yForLevel (float level) const noexcept;

    /** The decay of the repeats, sampled evenly over the span: the input's level through the
        first pass, then one feedback step per pass through the loop, so it meets the dry sound
        and the last repeat of every pass. */
    std::array<juce::Point<float>, envelopePointCount> envelope() const noexcept;

    /** The dry sound and every repeat that starts inside the span and is still above 2 %. */
    std::vector<Dot> dots() const;

    /** "2s", or ">2s" when audible repeats go on beyond the span. */
    juce::String lastTimeLabel() const;

    float delayMs;       // as the engine runs it, so it may reach beyond the span
    float feedbackRatio; // 0.0001 to the feedback's ceiling
    bool pingpong;

    juce::Rectangle<float> plot;
    float axisY;     // the top of the tick strip below the plot
    float amplitude; // how far above the plot's bottom edge level 1 lies

private:
    /** Relative to the dry sound: the input goes into the line at full level, so the first
        pass plays as loud as the input, and each further pass one feedback step lower.
        Ping-pong passes once per left-right round trip, so its repeats come in pairs of equal
        level. */
    float repeatLevel (int repeat) const noexcept;

    /** Ping-pong sends the input into the left line and each left repeat on to the right. */
    Side repeatSide (int repeat) const noexcept;
};
} // namespace kelm::plugins::kelmdelay

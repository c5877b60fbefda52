/*
 * Draws the echo timeline from a TapTimelineLayout built afresh on every paint from the
 * processor's settings in force. The layers go panel, filled decay curve, level guides, echo dots,
 * and the time axis last. A timer polls the same settings every 100 ms and asks for a repaint only
 * when looksDifferent sees a change beyond its tolerances, keeping the settings it acted on in
 * lastDrawn. paint reads the settings again instead of using lastDrawn, so a repaint from a resize
 * also shows the current values.
 */
#include "TapTimelineView.h"

#include "TapTimelineLayout.h"
#include "gui/LookAndFeel.h"
#include "gui/kelm_Typography.h"

#include <cmath>

namespace kelm::plugins::kelmdelay
{
namespace
{
using kelm::gui::Theme;

constexpr int pollIntervalMs = 100;
// Smaller changes in delay or feedback than these do not trigger a repaint.
constexpr double delayToleranceMs = 0.01;
constexpr float feedbackTolerance = 0.0001f; // 0.01 %

/** Whether the picture of these settings differs visibly from that of the last ones. */
bool looksDifferent (const DelayEngine::Settings& settings, const DelayEngine::Settings& last)
{
    // A change in any one of the three is enough. Ping-pong has no tolerance because it is on or
    // off.
    return std::abs (settings.delayMs - last.delayMs) > delayToleranceMs
           || std::abs (settings.feedback - last.feedback) > feedbackTolerance || settings.pingPong != last.pingPong;
}

void drawEnvelope (juce::Graphics& g, const TapTimelineLayout& layout, const Theme& theme)
{
    const auto points = layout.envelope();
    juce::Path curve;
    // The first point is time 0. The remaining envelope points are joined by straight segments.
    curve.startNewSubPath (points.front());
    for (auto point = points.begin() + 1; point != points.end(); ++point)
        curve.lineTo (*point);
    kelm::gui::drawFilledCurve (g, curve, layout.plot, theme);
}

// Guides and ticks sit on whole pixels, so that their 1-pixel lines stay crisp at 100 % and 200 %.
void drawLevelGuides (juce::Graphics& g, const TapTimelineLayout& layout, const Theme& theme)
{
    g.setFont (kelm::gui::bodyFont (9.5f));
    for (const auto level : { 0.25f, 0.5f, 1.0f })
    {
        // Flooring lands the 1-pixel line on a whole pixel.
        const auto y = std::floor (layout.yForLevel (level));
        // An alpha of 217 of 255 is about 85 %, and the highlight's 51 is 20 %.
        g.setColour (theme.gridLine.withAlpha ((juce::uint8) 217));
        g.fillRect (layout.plot.withY (y).withHeight (1.0f));
        // A light line under the grid line gives it a slight engraved look.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 51));
        g.fillRect (layout.plot.withY (y + 1.0f).withHeight (1.0f));

        // Right-aligned against the plot; the box reaches back to the panel's edge, as "100%"
        // is wider than the label column in some faces and would lose its sign.
        g.setColour (theme.textSecondary);
        // Rounds half up, so 0.25 becomes 25.5, which truncates to 25. The 11-pixel-high box is
        // centred on the line.
        g.drawText (juce::String ((int) (level * 100.0f + 0.5f)) + "%", juce::Rectangle<int> (0, (int) y - 5, 34, 11),
                    juce::Justification::centredRight, false);
    }
}

void drawEchoDots (juce::Graphics& g, const TapTimelineLayout& layout, const Theme& theme)
{
    for (const auto& dot : layout.dots())
    {
        // The stem ties a dot that ping-pong pushed aside back to its level.
        if (std::abs (dot.y - dot.levelY) > 0.5f)
        {
            g.setColour (theme.accent.withAlpha ((juce::uint8) 89));
            g.drawLine (dot.x, dot.levelY, dot.x, dot.y, 1.0f);
        }

        // Level 1 draws opaque, and level 0.02 draws at about 0.41.
        g.setColour (theme.accent.withAlpha (juce::jlimit (0.0f, 1.0f, 0.4f + 0.6f * dot.level)));
        g.fillEllipse (juce::Rectangle<float> (dot.radius * 2.0f, dot.radius * 2.0f).withCentre ({ dot.x, dot.y }));
    }
}

void drawTimeAxis (juce::Graphics& g, const TapTimelineLayout& layout, const Theme& theme)
{
    g.setColour (theme.edge);
    // A tick every 250 ms. Multiples of 500 ms get the taller 5-pixel tick.
    for (int ms = 0; ms <= (int) TapTimelineLayout::spanMs; ms += 250)
    {
        const auto tickHeight = ms % 500 == 0 ? 5.0f : 3.0f;
        g.fillRect (juce::Rectangle<float> (std::floor (layout.xForTime ((float) ms)), layout.axisY, 1.0f, tickHeight));
    }

    struct TimeLabel
    {
        float ms;
        juce::String text;
        int offset;
        juce::Justification justification;
    };
    // Each box is 30 wide. An offset of -15 centres the label on its tick, 0 starts the first one
    // at its tick, and -30 ends the last one at the span's tick.
    const TimeLabel labels[] { { 0.0f, "0", 0, juce::Justification::centredLeft },
                               { 500.0f, "0.5", -15, juce::Justification::centred },
                               { 1000.0f, "1", -15, juce::Justification::centred },
                               { 1500.0f, "1.5", -15, juce::Justification::centred },
                               { TapTimelineLayout::spanMs, layout.lastTimeLabel(), -30, juce::Justification::centredRight } };

    g.setColour (theme.textMuted);
    g.setFont (kelm::gui::bodyFont (9.0f));
    // The labels sit 6 pixels below the top of the tick strip, under the 5-pixel ticks.
    const auto y = (int) layout.axisY + 6;
    for (const auto& label : labels)
        g.drawText (label.text, (int) layout.xForTime (label.ms) + label.offset, y, 30, 10, label.justification, false);
}
} // namespace

TapTimelineView::TapTimelineView (const Processor& processorToDraw, const Theme& themeToUse)
    : processor (processorToDraw), theme (themeToUse)
{
    // The first poll finds lastDrawn's delay of -1 and so always repaints once.
    startTimer (pollIntervalMs);
}

TapTimelineView::~TapTimelineView()
{
    // Stopped here so that no callback reaches a view being torn down.
    stopTimer();
}

void TapTimelineView::paint (juce::Graphics& g)
{
    const TapTimelineLayout layout (processor.getSettingsInForce(), (float) getWidth(), (float) getHeight());

    kelm::gui::drawPanel (g, getLocalBounds().toFloat(), theme);
    drawEnvelope (g, layout, theme);
    drawLevelGuides (g, layout, theme);
    drawEchoDots (g, layout, theme);
    drawTimeAxis (g, layout, theme);
}

void TapTimelineView::timerCallback()
{
    const auto settings = processor.getSettingsInForce();
    if (! looksDifferent (settings, lastDrawn))
        return;

    lastDrawn = settings;
    repaint();
}
} // namespace kelm::plugins::kelmdelay

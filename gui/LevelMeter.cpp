/*
 * Shows one or two channels of level that the audio side leaves in a shared MeterLevels record.
 * Every 33 ms the timer drains the peak and RMS slots and converts them to dB. It lets each shown
 * value fall at a fixed rate when the input drops, and keeps a peak hold that waits 1.5 s before
 * it falls. It repaints only when a value moved by more than 0.05 dB. getLayout derives all
 * geometry from the current size and paint draws from it, while the clock can be swapped so tests
 * can step time.
 */
#include "LevelMeter.h"

#include "kelm_Typography.h"

#include <cmath>
#include <cstddef>

namespace kelm::gui
{
namespace
{
constexpr float floorDb = -60.0f;
// Lines within 1 dB of the floor are not drawn, so silence leaves the bars empty.
constexpr float visibleFloorDb = -59.0f;
constexpr float barGap = 3.0f;
constexpr double holdMs = 1500.0;
constexpr float peakFallDbPerSecond = 30.0f;
constexpr float rmsFallDbPerSecond = 24.0f;
constexpr float holdFallDbPerSecond = 30.0f;
constexpr float repaintThresholdDb = 0.05f;
constexpr std::array<float, 2> tickLevelsDb { -12.0f, -36.0f };
constexpr float scaleFontHeight = 8.5f;
constexpr int scaleLabelHeight = 10;

/** Takes the largest value since the last reading and clears it. Levels above full scale are
    shown at the top (the lamp reports them), so an infinite sample cannot pin the meter. */
float takeDb (std::atomic<float>& slot) noexcept
{
    // exchange reads and clears in one atomic step, so a value stored by the audio side between a
    // separate read and reset cannot be lost. Zero, negative and NaN values all fail the test and
    // map to the floor.
    const auto value = slot.exchange (0.0f);
    if (! (value > 0.0f))
        return floorDb;
    // Example: 0.5 gives about -6.02 dB, and 2.0 gives +6.02, which is clamped to 0.
    return juce::jlimit (floorDb, 0.0f, 20.0f * std::log10 (value));
}
} // namespace

LevelMeter::LevelMeter (kelm::core::MeterLevels& levelsToShow, const Theme& themeToUse, int channelCount,
                        const juce::String& caption)
    : source (levelsToShow),
      theme (themeToUse),
      numChannels (juce::jlimit (1, 2, channelCount)),
      label (caption),
      lastTick (clock())
{
    setTitle (caption);
    startTimer (33);
}

LevelMeter::~LevelMeter()
{
    stopTimer();
}

float LevelMeter::fraction (float db)
{
    // Maps -60..0 dB linearly onto 0..1, so -12 dB gives 0.8 and -36 dB gives 0.4.
    return juce::jlimit (0.0f, 1.0f, (db - floorDb) / -floorDb);
}

void LevelMeter::setClock (Clock newClock)
{
    clock = std::move (newClock);
    // Resetting lastTick stops the first delta from being measured across two different clocks.
    lastTick = clock();
}

const LevelMeter::ChannelState& LevelMeter::getChannelState (int channel) const
{
    return channels[(std::size_t) juce::jlimit (0, 1, channel)];
}

void LevelMeter::timerCallback()
{
    const auto now = clock();
    // The delta is clamped to 1..100 ms, so after a stall the peak falls by at most 3 dB in one
    // tick.
    const auto dt = juce::jlimit (1.0, 100.0, now - lastTick);
    lastTick = now;
    const auto seconds = (float) (dt * 0.001);

    bool needsRepaint = false;
    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(std::size_t) c];
        // The new value is the larger of the decayed old value and the fresh reading. From -10 dB
        // after 33 ms with a reading of -20, the peak becomes -10.99.
        const auto peak = juce::jmax (channel.peakDb - peakFallDbPerSecond * seconds, takeDb (source.peak[(std::size_t) c]));
        const auto rms = juce::jmax (channel.rmsDb - rmsFallDbPerSecond * seconds, takeDb (source.rms[(std::size_t) c]));

        const auto previousHold = channel.holdDb;
        // A higher peak lifts the hold at once and restarts its wait. After holdMs it falls at 30
        // dB/s and stops at the floor.
        if (peak > channel.holdDb)
        {
            channel.holdDb = peak;
            channel.holdTime = now;
        }
        else if (now - channel.holdTime > holdMs)
        {
            channel.holdDb = juce::jmax (channel.holdDb - holdFallDbPerSecond * seconds, floorDb);
        }

        // A falling hold line repaints too, down to the floor where it disappears; then all rests.
        needsRepaint = needsRepaint || std::abs (peak - channel.peakDb) > repaintThresholdDb
                       || std::abs (rms - channel.rmsDb) > repaintThresholdDb
                       || std::abs (channel.holdDb - previousHold) > repaintThresholdDb;
        channel.peakDb = peak;
        channel.rmsDb = rms;
    }

    if (needsRepaint)
        repaint();
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    // Clearing the shared clip flag here also resets it for whatever sets it. Peak and RMS are
    // left to decay on their own.
    source.clip.store (false);
    for (auto& channel : channels)
        channel.holdDb = floorDb;
    repaint();
}

LevelMeter::Layout LevelMeter::getLayout() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    Layout layout;
    // The lamp takes up to 6 px, then a 2 px gap, and the caption takes 13 px at the bottom plus 1
    // px of space. Each cut is capped at what remains, so the bar height never goes negative.
    const auto lampHeight = juce::jmin (height, 6.0f);
    layout.lamp = { 1.0f, 0.5f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (lampHeight - 1.0f, 0.0f) };

    auto h = height - lampHeight;
    const auto gap = juce::jmin (h, 2.0f);
    layout.barTop = lampHeight + gap;
    h -= gap;

    if (label.isNotEmpty())
    {
        const auto captionHeight = juce::jmin (h, 13.0f);
        layout.caption = { 0.0f, layout.barTop + h - captionHeight, width, captionHeight };
        h -= captionHeight;
        h -= juce::jmin (h, 1.0f);
    }
    layout.barHeight = h;

    // Example: a width of 40 with two channels gives bars (40 - 3) / 2 = 18.5 wide.
    const auto barWidth = (width - (float) (numChannels - 1) * barGap) / (float) numChannels;
    for (int i = 0; i < numChannels; ++i)
        layout.bars[(std::size_t) i] = { (float) i * (barWidth + barGap), layout.barTop, barWidth, h };

    // Each label is centred over the meter in a box just wider than its text, "0" at the top,
    // the others just above their ticks.
    const auto font = bodyFont (scaleFontHeight);
    const auto bottom = layout.barTop + h;
    juce::Rectangle<int> lastRows;
    const auto addScaleLabel = [&] (const juce::String& text, int y)
    {
        const juce::Rectangle<int> rows (0, y, getWidth(), scaleLabelHeight);
        // Labels are added top down. A label whose 10-pixel row touches or overlaps the last kept
        // row, within 1 pixel, is dropped.
        if (! lastRows.isEmpty() && rows.intersects (lastRows.expanded (0, 1)))
            return;

        const auto boxWidth = juce::jmin ((int) std::ceil (font.getStringWidthFloat (text)) + 2, getWidth());
        layout.scaleLabels.push_back ({ text, rows.withSizeKeepingCentre (boxWidth, scaleLabelHeight) });
        lastRows = rows;
    };
    addScaleLabel ("0", juce::roundToInt (layout.barTop + 1.0f));
    for (const auto db : tickLevelsDb)
        addScaleLabel (juce::String (juce::roundToInt (db)), juce::roundToInt (bottom - fraction (db) * h - 11.0f));
    return layout;
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto layout = getLayout();

    g.setColour (source.clip.load() ? theme.meterClip : theme.edge.withAlpha (0.55f));
    g.fillRoundedRectangle (layout.lamp, 2.5f);

    if (! layout.caption.isEmpty())
    {
        g.setColour (theme.textSecondary);
        g.setFont (displayFont (10.0f));
        g.drawText (label, layout.caption, juce::Justification::centred, true);
    }

    const auto top = layout.barTop;
    const auto h = layout.barHeight;
    const auto bottom = top + h;
    // The zone edges at 70% and 90% of the height fall at -18 dB and -6 dB on this linear scale.
    const auto y70 = bottom - 0.7f * h;
    const auto y90 = bottom - 0.9f * h;
    const auto levelY = [bottom, h] (float db) { return bottom - fraction (db) * h; };

    // The labels lie on the track's colour, also where they reach across the gap between the
    // bars, and outlines, ticks, the fill and the level lines stop at their boxes, so that
    // nothing runs through the digits at any level.
    g.setColour (theme.surface);
    for (int i = 0; i < numChannels; ++i)
        g.fillRoundedRectangle (layout.bars[(std::size_t) i], 3.0f);
    for (const auto& scaleLabel : layout.scaleLabels)
        g.fillRect (scaleLabel.box);

    const auto besideTheLabels = [&g, &layout] (auto&& draw)
    {
        // The saved state restores the clip after each call, so the excluded boxes do not hide
        // later drawing such as the label text.
        const juce::Graphics::ScopedSaveState unclipped (g);
        for (const auto& scaleLabel : layout.scaleLabels)
            g.excludeClipRegion (scaleLabel.box);
        draw();
    };

    for (int i = 0; i < numChannels; ++i)
    {
        const auto& bar = layout.bars[(std::size_t) i];
        const auto& channel = channels[(std::size_t) i];
        const auto x = bar.getX();
        const auto bw = bar.getWidth();

        besideTheLabels ([&]
        {
            g.setColour (theme.edge.withAlpha (0.70f));
            g.drawRoundedRectangle ({ x + 0.5f, top + 0.5f, juce::jmax (bw - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 3.0f, 1.0f);
        });

        const auto rmsTop = levelY (channel.rmsDb);
        const auto fillZone = [&] (float zoneTop, float zoneBottom, juce::Colour colour)
        {
            // Each zone is filled from the lower of its own top and the RMS top down to its
            // bottom. At -10 dB the low zone is full, the mid zone is partly filled and the hot
            // zone is skipped.
            const auto from = juce::jmax (zoneTop, rmsTop);
            if (from < zoneBottom)
            {
                g.setColour (colour);
                g.fillRect (juce::Rectangle<float> (x + 1.5f, from, bw - 3.0f, zoneBottom - from));
            }
        };
        besideTheLabels ([&]
        {
            fillZone (y70, bottom, theme.meterLow);
            fillZone (y90, y70, theme.meterMid);
            fillZone (top, y90, theme.meterHot);

            g.setColour (theme.edge);
            for (const auto db : tickLevelsDb)
                g.fillRect (juce::Rectangle<float> (x + 1.0f, levelY (db), bw - 2.0f, 1.0f));

            // Silence shows no lines: at the floor they would sit under the track's bottom edge.
            if (channel.peakDb > visibleFloorDb)
            {
                g.setColour (theme.textPrimary.withAlpha (0.85f));
                g.fillRect (juce::Rectangle<float> (x + 1.0f, levelY (channel.peakDb), bw - 2.0f, 1.5f));
            }

            if (channel.holdDb > visibleFloorDb)
            {
                g.setColour (theme.textSecondary.withAlpha (0.80f));
                g.fillRect (juce::Rectangle<float> (x + 1.0f, levelY (channel.holdDb), bw - 2.0f, 1.0f));
            }
        });
    }

    g.setColour (theme.textSecondary);
    g.setFont (bodyFont (scaleFontHeight));
    // The text is drawn last and without exclusion, onto the surface-coloured boxes filled
    // earlier.
    for (const auto& scaleLabel : layout.scaleLabels)
        g.drawText (scaleLabel.text, scaleLabel.box, juce::Justification::centred, false);
}
} // namespace kelm::gui

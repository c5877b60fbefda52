/*
 * Builds a min/max waveform image of a render while it streams. add folds each sample into a
 * per-pixel column of its channel's lane, and draw paints the grid, the time axis and the columns
 * into an image that writePng saves. Memory depends on the plot width and channel count, not on
 * the length. timeTicks serves both the grid and the axis, so their lines match.
 */
#include "WaveformPlot.h"

#include "HostError.h"

#include <cmath>

namespace kelm::hosting
{
namespace
{
    const juce::Colour background (0xffffffff);
    const juce::Colour laneBackground (0xfff5f6f8);
    const juce::Colour gridLine (0xffe0e3e8);
    const juce::Colour zeroLine (0xffb9bfc8);
    const juce::Colour textColour (0xff3a3f47);
    const juce::Colour quietText (0xff7a808a);
    const juce::Colour channelColours[] = { juce::Colour (0xff2f6fde), juce::Colour (0xffe0662b) };

    // The margins leave room for the title above, the level labels on the left and the time axis
    // below.
    constexpr float marginLeft = 56.0f, marginRight = 32.0f, marginTop = 52.0f, marginBottom = 56.0f;
    constexpr float laneGap = 30.0f;

    /** 1, 2 or 5 times a power of ten, so that about ten ticks span the length. */
    double tickStep (double lengthMs)
    {
        // Example: 350 ms gives a rough step of 35 and a power of 10; the first factor that
        // reaches 35 is 5, so ticks fall every 50 ms. If the rough step exceeds five times the
        // power, the next power is used.
        const auto rough = lengthMs / 10.0;
        const auto power = std::pow (10.0, std::floor (std::log10 (rough)));
        for (const auto factor : { 1.0, 2.0, 5.0 })
            if (factor * power >= rough)
                return factor * power;
        return 10.0 * power;
    }

    juce::String tickLabel (double ms, double step)
    {
        // One decimal for each power of ten below 1: a step of 50 gives no decimals, and a step of
        // 0.2 gives one.
        const auto decimals = juce::jmax (0, (int) -std::floor (std::log10 (step)));
        return juce::String (ms, decimals);
    }

    juce::String channelName (int channel, int numChannels)
    {
        if (numChannels == 1)
            return "Mono";
        // Any channel after the first is labelled Right.
        return channel == 0 ? "Left" : "Right";
    }
} // namespace

// totalSamples is kept at least 1 so the column mapping and the tick spacing never divide by zero.
// Each channel gets one Column per pixel of plot width.
WaveformPlot::WaveformPlot (juce::int64 samples, double rate, int numChannels)
    : totalSamples (juce::jmax ((juce::int64) 1, samples)),
      sampleRate (rate),
      columns ((size_t) numChannels, std::vector<Column> ((size_t) plotArea().getWidth()))
{
}

juce::Rectangle<float> WaveformPlot::plotArea() const
{
    return juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height)
        .withTrimmedLeft (marginLeft)
        .withTrimmedRight (marginRight)
        .withTrimmedTop (marginTop)
        .withTrimmedBottom (marginBottom);
}

void WaveformPlot::add (const juce::AudioBuffer<float>& block)
{
    for (size_t channel = 0; channel < columns.size(); ++channel)
    {
        auto& lane = columns[channel];
        // The block needs at least as many channels as the plot has lanes.
        const auto* samples = block.getReadPointer ((int) channel);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // Maps the sample's absolute index onto a column; received carries that index across
            // calls, so blocks must arrive in order. Example: with 48000 samples and 1000 columns,
            // sample 47999 lands in column 999, and samples past the total clamp to the last
            // column.
            const auto index = (size_t) ((received + i) * (juce::int64) lane.size() / totalSamples);
            auto& column = lane[juce::jmin (index, lane.size() - 1)];
            // The first sample in a column sets both bounds; the empty flag tells an untouched
            // column from a real zero.
            column.lowest = column.empty ? samples[i] : juce::jmin (column.lowest, samples[i]);
            column.highest = column.empty ? samples[i] : juce::jmax (column.highest, samples[i]);
            column.empty = false;
        }
    }
    received += block.getNumSamples();
}

juce::Image WaveformPlot::draw (const juce::String& title) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (textColour);
    g.setFont (juce::Font (18.0f, juce::Font::bold));
    g.drawText (title, juce::Rectangle<float> (marginLeft, 14.0f, (float) width - marginLeft - marginRight, 24.0f),
                juce::Justification::centredLeft);

    const auto area = plotArea();
    const auto numLanes = (int) columns.size();
    // Example: a 400-pixel-high area with two lanes leaves (400 - 30) / 2 = 185 pixels per lane.
    const auto laneHeight = (area.getHeight() - laneGap * (float) (numLanes - 1)) / (float) numLanes;
    const auto laneFor = [&] (int channel)
    { return juce::Rectangle<float> (area.getX(), area.getY() + (float) channel * (laneHeight + laneGap), area.getWidth(), laneHeight); };

    // The waveforms are drawn after the grid and the axis, so they sit on top of the grid lines.
    for (int channel = 0; channel < numLanes; ++channel)
        drawLaneGrid (g, laneFor (channel));
    drawTimeAxis (g, area);
    for (int channel = 0; channel < numLanes; ++channel)
        drawWaveform (g, laneFor (channel), channel);

    return image;
}

void WaveformPlot::drawLaneGrid (juce::Graphics& g, juce::Rectangle<float> lane) const
{
    g.setColour (laneBackground);
    g.fillRect (lane);

    g.setColour (gridLine);
    // Tick positions are fractions of the length, scaled to the lane's width.
    for (const auto& tick : timeTicks())
        g.drawVerticalLine ((int) (lane.getX() + tick.position * lane.getWidth()), lane.getY(), lane.getBottom());

    g.setFont (juce::Font (12.0f));
    for (const auto level : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        const auto y = (int) yInLane (lane, level);
        g.setColour (level == 0.0f ? zeroLine : gridLine);
        g.drawHorizontalLine (y, lane.getX(), lane.getRight());

        g.setColour (quietText);
        // The zero label has no decimals and the others have one, as in -0.5 and 1.0.
        g.drawText (juce::String (level, level == 0.0f ? 0 : 1),
                    juce::Rectangle<float> (0.0f, (float) y - 8.0f, marginLeft - 8.0f, 16.0f),
                    juce::Justification::centredRight);
    }
}

void WaveformPlot::drawWaveform (juce::Graphics& g, juce::Rectangle<float> lane, int channel) const
{
    g.setColour (channelColours[channel % 2]);
    const auto& lanes = columns[(size_t) channel];
    for (size_t x = 0; x < lanes.size(); ++x)
    {
        if (lanes[x].empty)
            continue;
        const auto top = yInLane (lane, lanes[x].highest);
        const auto bottom = yInLane (lane, lanes[x].lowest);
        // Each column becomes a one-pixel-wide bar from peak to trough. The bar is at least one
        // pixel high, so a flat column still shows.
        g.fillRect (lane.getX() + (float) x, top - 0.5f, 1.0f, juce::jmax (1.0f, bottom - top + 1.0f));
    }

    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (channelName (channel, (int) columns.size()), lane.reduced (10.0f, 6.0f).withHeight (18.0f),
                juce::Justification::centredLeft);
}

float WaveformPlot::yInLane (juce::Rectangle<float> lane, float value)
{
    // Samples outside the range are pinned to the lane's edge. +1 maps one pixel below the top and
    // -1 one pixel above the bottom, which keeps the trace inside the lane.
    return juce::jmap (juce::jlimit (-1.0f, 1.0f, value), -1.0f, 1.0f, lane.getBottom() - 1.0f, lane.getY() + 1.0f);
}

std::vector<WaveformPlot::Tick> WaveformPlot::timeTicks() const
{
    const auto lengthMs = (double) totalSamples * 1000.0 / sampleRate;
    const auto step = tickStep (lengthMs);

    std::vector<Tick> ticks;
    // The small slack keeps a tick that falls exactly at the end despite rounding: 1000 ms with a
    // 100 ms step gives 11 ticks, from 0 to 1000.
    for (int index = 0; index * step <= lengthMs * (1.0 + 1.0e-9); ++index)
        ticks.push_back ({ (float) (index * step / lengthMs), tickLabel (index * step, step) });
    return ticks;
}

void WaveformPlot::drawTimeAxis (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setFont (juce::Font (12.0f));
    for (const auto& tick : timeTicks())
    {
        const auto x = area.getX() + tick.position * area.getWidth();
        g.setColour (zeroLine);
        g.drawVerticalLine ((int) x, area.getBottom(), area.getBottom() + 5.0f);
        g.setColour (quietText);
        g.drawText (tick.label, juce::Rectangle<float> (x - 40.0f, area.getBottom() + 7.0f, 80.0f, 16.0f),
                    juce::Justification::centred);
    }

    g.setColour (textColour);
    g.setFont (juce::Font (13.0f));
    g.drawText ("Time (ms)", juce::Rectangle<float> (area.getX(), area.getBottom() + 28.0f, area.getWidth(), 18.0f),
                juce::Justification::centred);
}

void WaveformPlot::writePng (const juce::File& file, const juce::String& title) const
{
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // FileOutputStream starts at the end of an existing file, so the stream is rewound and
    // truncated before the new image is written.
    if (stream.failedToOpen() || ! stream.setPosition (0) || ! stream.truncate().wasOk()
        || ! png.writeImageToStream (draw (title), stream))
        throw HostError ("cannot write '" + file.getFullPathName().toStdString() + "'");
}
} // namespace kelm::hosting

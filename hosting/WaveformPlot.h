#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace kelm::hosting
{
/** A picture of a render: one lane per channel, time in milliseconds along the bottom. Blocks
    are folded into the smallest and largest sample per pixel column as they arrive, so a
    single-sample echo of an impulse stays visible and the render need not be kept. */
class WaveformPlot
{
public:
    WaveformPlot (juce::int64 totalSamples, double sampleRate, int numChannels);

    void add (const juce::AudioBuffer<float>& block);

    juce::Image draw (const juce::String& title) const;

    /** Throws HostError if the file cannot be written. */
    void writePng (const juce::File& file, const juce::String& title) const;

    static constexpr int width = 1400;
    static constexpr int height = 640;

private:
    struct Column
    {
        float lowest = 0.0f;
        float highest = 0.0f;
        bool empty = true;
    };

    struct Tick
    {
        float position;
        juce::String label;
    };

    /** Where the time ticks fall, as fractions of the width, with their labels. */
    std::vector<Tick> timeTicks() const;

    void drawLaneGrid (juce::Graphics& g, juce::Rectangle<float> lane) const;
    void drawWaveform (juce::Graphics& g, juce::Rectangle<float> lane, int channel) const;
    static float yInLane (juce::Rectangle<float> lane, float value);
    void drawTimeAxis (juce::Graphics& g, juce::Rectangle<float> plotArea) const;

    juce::Rectangle<float> plotArea() const;

    juce::int64 totalSamples;
    double sampleRate;
    juce::int64 received = 0;
    std::vector<std::vector<Column>> columns;
};
} // namespace kelm::hosting

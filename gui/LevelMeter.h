#pragma once

#include "Theme.h"
#include "core/MeterLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace kelm::gui
{
/** Vertical bars for one or two channels: the RMS level coloured by zone, the peak as a line,
    a peak-hold line that waits before it falls, a clip lamp on top and a caption below. It
    takes the levels the audio thread left in a MeterLevels record every 33 ms; a click clears
    the lamp and the hold lines. */
class LevelMeter : public juce::Component, public juce::Timer
{
public:
    /** What one bar shows, in dB; -60 is the floor and stands for silence. */
    struct ChannelState
    {
        float peakDb = -60.0f;
        float rmsDb = -60.0f;
        float holdDb = -60.0f;
        double holdTime = 0.0;
    };

    /** A mark of the scale: its text and the box it is drawn in, where no outline or tick of
        the bars crosses it. */
    struct ScaleLabel
    {
        juce::String text;
        juce::Rectangle<int> box;
    };

    /** Where the parts go for the meter's current size. */
    struct Layout
    {
        juce::Rectangle<float> lamp;
        juce::Rectangle<float> caption; // empty without a caption
        float barTop = 0.0f;
        float barHeight = 0.0f;
        std::array<juce::Rectangle<float>, 2> bars; // only the first numChannels are used
        std::vector<ScaleLabel> scaleLabels;        // top down, without those that would crowd the one above
    };

    /** Milliseconds from an arbitrary start, as juce::Time::getMillisecondCounterHiRes gives. */
    using Clock = std::function<double()>;

    LevelMeter (kelm::core::MeterLevels& source, const Theme& theme, int numChannels, const juce::String& label);
    ~LevelMeter() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    Layout getLayout() const;
    const ChannelState& getChannelState (int channel) const;

    /** Replaces the time source, so that tests can step time; the next tick counts from now. */
    void setClock (Clock newClock);

private:
    static float fraction (float db);

    kelm::core::MeterLevels& source;
    Theme theme;
    int numChannels;
    juce::String label;
    std::array<ChannelState, 2> channels;
    Clock clock { juce::Time::getMillisecondCounterHiRes };
    double lastTick;
};
} // namespace kelm::gui

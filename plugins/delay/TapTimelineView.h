#pragma once

#include "core/StateManager.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The echo display at the top of the delay editor: the decay over the first two seconds, one
    dot per echo sized and shaded by its level, the ping-pong alternation, level guides and a
    time axis. A picture of the settings, not of the audio: it polls the four parameters that
    shape it and repaints only when one of them has really moved. */
class TapTimelineView : public juce::Component,
                        public juce::Timer
{
public:
    TapTimelineView (kelm::core::StateManager& state, const kelm::gui::Theme& theme);
    ~TapTimelineView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    kelm::gui::Theme theme;

    // The parameter tree's live plain values, written by the host and the audio thread.
    const std::atomic<float>* timeValue;
    const std::atomic<float>* syncValue;
    const std::atomic<float>* feedbackValue;
    const std::atomic<float>* pingpongValue;

    // The values at the last repaint request; -1 so that the first poll draws.
    float lastTime = -1.0f;
    float lastSync = -1.0f;
    float lastFeedback = -1.0f;
    float lastPingpong = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTimelineView)
};
} // namespace kelm::plugins::kelmdelay

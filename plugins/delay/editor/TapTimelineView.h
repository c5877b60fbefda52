#pragma once

#include "plugins/delay/dsp/DelayEngine.h"
#include "plugins/delay/processor/Processor.h"
#include "gui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::plugins::kelmdelay
{
/** The echo display at the top of the delay editor: the decay over the first two seconds, one
    dot per echo sized and shaded by its level, the ping-pong alternation, level guides and a
    time axis. A picture of the settings the processor runs, not of the audio: it polls the
    delay in force (which follows the host's tempo), the feedback and ping-pong, and repaints
    only when one of them has really moved. */
class TapTimelineView : public juce::Component,
                        public juce::Timer
{
public:
    TapTimelineView (const Processor& processor, const kelm::gui::Theme& theme);
    ~TapTimelineView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    const Processor& processor;
    kelm::gui::Theme theme;

    // The settings at the last repaint request; an impossible delay, so that the first poll draws.
    DelayEngine::Settings lastDrawn { -1.0, -1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapTimelineView)
};
} // namespace kelm::plugins::kelmdelay

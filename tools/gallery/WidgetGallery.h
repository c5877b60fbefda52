#pragma once

#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/LookAndFeel.h"
#include "gui/PopupSelector.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"
#include "gui/TooltipLayer.h"
#include "gui/ValueChip.h"
#include "plugins/delay/Processor.h"

namespace kelm::tools
{
/** Every widget of the toolkit in its states on one canvas, bound to a live delay processor:
    at rest, hovered, dragged, typed into, switched on, disabled for a missing parameter, an
    open choice list, meters with signal and a lit clip lamp, and a tooltip. */
class WidgetGallery : public juce::Component
{
public:
    WidgetGallery();
    ~WidgetGallery() override;

    void paint (juce::Graphics& g) override;

    /** The canvas as a window at this scale would show it. */
    juce::Image snapshot (float scale);

private:
    void placeWidgets();
    void putWidgetsInTheirStates();

    plugins::kelmdelay::Processor processor;
    core::StateManager& state;
    const gui::Theme theme;
    gui::LookAndFeel lookAndFeel;

    gui::SectionLabel knobsCaption { "knobs", theme };
    gui::Knob timeKnob { state, "time", "time", theme, false, juce::CharPointer_UTF8 ("Time: Verzögerungszeit 1-2000 ms (inaktiv bei Sync)"), gui::Knob::Large };
    gui::Knob feedbackKnob { state, "feedback", "feedback", theme, false, juce::CharPointer_UTF8 ("Feedback: Rückkopplung 0-95 %"), gui::Knob::Large };
    gui::Knob toneKnob { state, "tone", "tone", theme, false, juce::CharPointer_UTF8 ("Tone: Lowpass für die Wiederholungen 500 Hz - 20 kHz"), gui::Knob::Medium };
    gui::Knob mixKnob { state, "mix", "mix", theme, true, "Mix: Dry/Wet 0-100 %", gui::Knob::Small };
    gui::Knob missingKnob { state, "drive", "drive", theme, false, "", gui::Knob::Large };

    gui::SectionLabel controlsCaption { "chips, toggles, selector", theme };
    gui::ValueChip restingChip { state, "mix", theme, "Mix: Dry/Wet 0-100 %" };
    gui::ValueChip draggedChip { state, "feedback", theme, "" };
    gui::ValueChip typedChip { state, "tone", theme, "" };
    gui::ValueChip missingChip { state, "drive", theme, "" };
    gui::Toggle pingPongToggle { state, "pingpong", "ping-pong", "Ping-Pong: Echos wechseln zwischen links und rechts" };
    gui::Toggle hoveredToggle { state, "freeze", "freeze", "" };
    gui::Toggle restingToggle { state, "hold", "hold", "" };
    gui::RoundToggle bypassToggle { state, "bypass", gui::RoundToggle::Power, theme, "bypass: plugin klanglos durchschleifen" };
    gui::RoundToggle pingPongRoundToggle { state, "pingpong", gui::RoundToggle::Delta, theme, "" };
    gui::RoundToggle missingRoundToggle { state, "delta", gui::RoundToggle::Delta, theme, "" };
    gui::PopupSelector syncSelector { state, "sync", theme, "Sync: Notenwert zum Host-Tempo (Off = Time-Regler)" };

    gui::SectionLabel listCaption { "choice list", theme };
    gui::PopupSelector openSelector { state, "sync", theme, "" };

    gui::SectionLabel metersCaption { "meters", theme };
    gui::LevelMeter inputMeter { processor.getInputLevels(), theme, 2, "in" };
    gui::LevelMeter outputMeter { processor.getOutputLevels(), theme, 2, "out" };
    core::MeterLevels monoLevels;
    gui::LevelMeter monoMeter { monoLevels, theme, 1, "" };

    gui::TooltipLayer tooltips { theme };
};
} // namespace kelm::tools

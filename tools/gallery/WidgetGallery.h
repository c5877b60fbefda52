#pragma once

#include "core/ParameterFactory.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/LookAndFeel.h"
#include "gui/NoticeLine.h"
#include "gui/PopupSelector.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"
#include "gui/TooltipLayer.h"
#include "gui/ValueChip.h"
#include "plugins/delay/processor/ParameterTooltips.h"
#include "plugins/delay/processor/Processor.h"

namespace kelm::tools
{
/** Every widget of the toolkit in its states on one canvas, bound to a live delay processor:
    at rest, hovered, dragged, typed into, switched on, disabled for a missing parameter, an
    open choice list, meters with signal and a lit clip lamp, notices of both kinds, and a
    tooltip. */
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
    const plugins::kelmdelay::ParameterHandles& delay { processor.getParameterHandles() };
    const gui::Theme theme;
    gui::LookAndFeel lookAndFeel;

    gui::SectionLabel knobsCaption { "knobs", theme };
    gui::Knob timeKnob { state, delay.time.id(), "time", theme, false, plugins::kelmdelay::tooltips::time(), gui::Knob::Large };
    gui::Knob feedbackKnob { state, delay.feedback.id(), "feedback", theme, false, plugins::kelmdelay::tooltips::feedback(), gui::Knob::Large };
    gui::Knob toneKnob { state, delay.tone.id(), "tone", theme, false, plugins::kelmdelay::tooltips::tone(), gui::Knob::Medium };
    gui::Knob mixKnob { state, delay.mix.id(), "mix", theme, true, plugins::kelmdelay::tooltips::mix(), gui::Knob::Small };
    gui::Knob missingKnob { state, "drive", "drive", theme, false, "", gui::Knob::Large };

    gui::SectionLabel controlsCaption { "chips, toggles, selector", theme };
    gui::ValueChip restingChip { state, delay.mix.id(), theme, plugins::kelmdelay::tooltips::mix() };
    gui::ValueChip draggedChip { state, delay.feedback.id(), theme, "" };
    gui::ValueChip typedChip { state, delay.tone.id(), theme, "" };
    gui::ValueChip missingChip { state, "drive", theme, "" };
    gui::Toggle pingPongToggle { state, delay.pingpong.id(), "ping-pong", plugins::kelmdelay::tooltips::pingpong() };
    gui::Toggle hoveredToggle { state, "freeze", "freeze", "" };
    gui::Toggle restingToggle { state, "hold", "hold", "" };
    gui::RoundToggle bypassToggle { state, core::ParameterFactory::bypassId, gui::RoundToggle::Power, theme, "bypass: plugin klanglos durchschleifen" };
    gui::RoundToggle pingPongRoundToggle { state, delay.pingpong.id(), gui::RoundToggle::Delta, theme, "" };
    gui::RoundToggle missingRoundToggle { state, "delta", gui::RoundToggle::Delta, theme, "" };
    gui::PopupSelector syncSelector { state, delay.sync.id(), theme, plugins::kelmdelay::tooltips::sync() };

    gui::SectionLabel listCaption { "choice list", theme };
    gui::PopupSelector openSelector { state, delay.sync.id(), theme, "" };

    gui::SectionLabel metersCaption { "meters", theme };
    gui::LevelMeter inputMeter { processor.getInputLevels(), theme, 2, "in" };
    gui::LevelMeter outputMeter { processor.getOutputLevels(), theme, 2, "out" };
    core::MeterLevels monoLevels;
    gui::LevelMeter monoMeter { monoLevels, theme, 1, "" };

    gui::SectionLabel noticesCaption { "notices", theme };
    gui::NoticeLine infoNotice { theme };
    gui::NoticeLine attentionNotice { theme };

    gui::TooltipLayer tooltips { theme };
};
} // namespace kelm::tools

/*
 * Declares the gallery component around a KelmDelay processor that it owns. That processor
 * supplies the state manager, the parameter handles and the meter levels the widgets bind to. One
 * theme, made from the delay editor's accent colour, feeds both the look and feel and every
 * widget. The constructor brings the canvas to its shown state, and main then calls snapshot once
 * for each scale.
 */
#pragma once

#include "core/ParameterFactory.h"
#include "gui/BottomBar.h"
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
#include "plugins/delay/processor/ParameterTexts.h"
#include "plugins/delay/processor/Processor.h"

namespace kelm::tools
{
namespace delay = plugins::kelmdelay;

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

    // The processor is declared first, so it is built before the state, handles and meters that
    // refer into it, and destroyed after them.
    plugins::kelmdelay::Processor processor;
    // This is set in the constructor's initialiser list from the processor's state manager.
    core::StateManager& state;
    // This default member initialiser can read the processor because the processor is declared,
    // and so constructed, above it.
    const delay::ParameterHandles& handles { processor.getParameterHandles() };
    // The theme must precede lookAndFeel, which is constructed from it, and every widget member
    // that takes it.
    const gui::Theme theme;
    gui::LookAndFeel lookAndFeel;

    gui::SectionLabel knobsCaption { "knobs", theme };
    gui::Knob timeKnob { state, delay::model::time.id, delay::texts::caption (delay::model::time), theme, false, delay::texts::tooltip (delay::model::time), gui::Knob::Large };
    gui::Knob feedbackKnob { state, delay::model::feedback.id, delay::texts::caption (delay::model::feedback), theme, false, delay::texts::tooltip (delay::model::feedback), gui::Knob::Large };
    gui::Knob toneKnob { state, delay::model::tone.id, delay::texts::caption (delay::model::tone), theme, false, delay::texts::tooltip (delay::model::tone), gui::Knob::Medium };
    gui::Knob mixKnob { state, delay::model::mix.id, delay::texts::caption (delay::model::mix), theme, true, delay::texts::tooltip (delay::model::mix), gui::Knob::Small };
    // Like the other missing widgets, this knob gets a literal ID rather than one from
    // delay::model. It shows the disabled state for a missing parameter.
    gui::Knob missingKnob { state, "drive", "drive", theme, false, "", gui::Knob::Large };

    gui::SectionLabel controlsCaption { "chips, toggles, selector", theme };
    gui::ValueChip restingChip { state, delay::model::mix.id, theme, delay::texts::tooltip (delay::model::mix) };
    gui::ValueChip draggedChip { state, delay::model::feedback.id, theme, "" };
    gui::ValueChip typedChip { state, delay::model::tone.id, theme, "" };
    gui::ValueChip missingChip { state, "drive", theme, "" };
    gui::Toggle pingPongToggle { state, delay::model::pingpong.id, delay::texts::caption (delay::model::pingpong), delay::texts::tooltip (delay::model::pingpong) };
    gui::Toggle hoveredToggle { state, "freeze", "freeze", "" };
    gui::Toggle restingToggle { state, "hold", "hold", "" };
    // This toggle binds to the bypass ID from the parameter factory, not to a delay model ID.
    gui::RoundToggle bypassToggle { state, core::ParameterFactory::bypassId, gui::RoundToggle::Power, theme, gui::BottomBar::bypassTooltip() };
    // It shares the pingpong ID with pingPongToggle, so one value set in putWidgetsInTheirStates
    // switches both on.
    gui::RoundToggle pingPongRoundToggle { state, delay::model::pingpong.id, gui::RoundToggle::Delta, theme, "" };
    gui::RoundToggle missingRoundToggle { state, "delta", gui::RoundToggle::Delta, theme, "" };
    gui::PopupSelector syncSelector { state, delay::model::sync.id, theme, delay::texts::tooltip (delay::model::sync) };

    gui::SectionLabel listCaption { "choice list", theme };
    // It shares the sync parameter with syncSelector. This is the selector that
    // putWidgetsInTheirStates clicks open.
    gui::PopupSelector openSelector { state, delay::model::sync.id, theme, "" };

    gui::SectionLabel metersCaption { "meters", theme };
    gui::LevelMeter inputMeter { processor.getInputLevels(), theme, 2, "in" };
    gui::LevelMeter outputMeter { processor.getOutputLevels(), theme, 2, "out" };
    // These levels belong to the gallery rather than the processor. They must be declared before
    // monoMeter, which binds to them.
    core::MeterLevels monoLevels;
    gui::LevelMeter monoMeter { monoLevels, theme, 1, "" };

    gui::SectionLabel noticesCaption { "notices", theme };
    gui::NoticeLine infoNotice { theme };
    gui::NoticeLine attentionNotice { theme };

    // As the last member, the tooltip layer is constructed after every widget and destroyed before
    // them.
    gui::TooltipLayer tooltips { theme };
};
} // namespace kelm::tools

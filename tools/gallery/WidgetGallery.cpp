/*
 * Builds a fixed 900 by 484 canvas of the toolkit's widgets, all bound to a delay processor owned
 * by the gallery, and places each one at fixed pixel bounds. It then drives the widgets into their
 * states with synthetic mouse input, direct parameter changes and hand-fed meter levels. The
 * constructor places the widgets before it sets their states, because the synthetic mouse points
 * are local to widgets that must already have their size. After that, snapshot renders the whole
 * canvas at any scale, and paint draws only the background and one panel behind the knob row.
 */
#include "WidgetGallery.h"

#include "SyntheticMouse.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/editor/Editor.h"

namespace kelm::tools
{
namespace
{
constexpr int canvasWidth = 900;
constexpr int canvasHeight = 484;

// Writes one level into both entries of a MeterLevels, with channel 1 at 80 % of channel 0 so the
// two bars differ. For example, peak 0.5 gives 0.5 on the left and 0.4 on the right.
void feed (core::MeterLevels& levels, float peak, float rms)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        levels.peak[(size_t) channel] = peak * (channel == 0 ? 1.0f : 0.8f);
        levels.rms[(size_t) channel] = rms * (channel == 0 ? 1.0f : 0.8f);
    }
}
} // namespace

WidgetGallery::WidgetGallery()
    : state (processor.getStateManager()),
      theme (gui::makeTheme (delay::Editor::accent())),
      lookAndFeel (theme)
{
    // Children that have no look and feel of their own use their parent's, so setting it on this
    // root styles every widget. The destructor clears it before the lookAndFeel member is
    // destroyed.
    setLookAndFeel (&lookAndFeel);
    getProperties().set ("kelmRoot", true);
    setSize (canvasWidth, canvasHeight);

    // This list gives the z-order. The tooltip layer comes last, so it is the topmost child.
    for (auto* widget : std::initializer_list<juce::Component*> {
             &knobsCaption, &timeKnob, &feedbackKnob, &toneKnob, &mixKnob, &missingKnob,
             &controlsCaption, &restingChip, &draggedChip, &typedChip, &missingChip,
             &pingPongToggle, &hoveredToggle, &restingToggle,
             &bypassToggle, &pingPongRoundToggle, &missingRoundToggle, &syncSelector, &listCaption, &openSelector,
             &metersCaption, &inputMeter, &outputMeter, &monoMeter, &noticesCaption, &infoNotice,
             &attentionNotice, &tooltips })
        addAndMakeVisible (widget);
    tooltips.setVisible (false);

    // Bounds come first so that the synthetic mouse points in putWidgetsInTheirStates fall inside
    // widgets that already have their size.
    placeWidgets();
    putWidgetsInTheirStates();
}

WidgetGallery::~WidgetGallery()
{
    setLookAndFeel (nullptr);
}

void WidgetGallery::placeWidgets()
{
    // The knob cells sit 112 pixels apart (x 24, 136, 248, 360, 472), inside the panel that paint
    // draws from x 12 to 612.
    knobsCaption.setBounds (16, 12, 592, 16);
    timeKnob.setBounds (24, 36, gui::Knob::cellWidth, gui::Knob::cellHeight);
    feedbackKnob.setBounds (136, 36, gui::Knob::cellWidth, gui::Knob::cellHeight);
    toneKnob.setBounds (248, 36, gui::Knob::cellWidth, gui::Knob::cellHeight);
    mixKnob.setBounds (360, 36, gui::Knob::cellWidth, gui::Knob::cellHeight);
    missingKnob.setBounds (472, 36, gui::Knob::cellWidth, gui::Knob::cellHeight);

    controlsCaption.setBounds (16, 236, 452, 16);
    restingChip.setBounds (24, 264, 64, 20);
    draggedChip.setBounds (104, 264, 64, 20);
    typedChip.setBounds (184, 264, 64, 20);
    // The chip for the missing ID is 2 pixels wider and taller and 1 pixel higher than the others,
    // so its centre stays at y 274 like theirs (264 + 10 = 263 + 11).
    missingChip.setBounds (264, 263, 66, 22);
    pingPongToggle.setBounds (24, 300, 96, 24);
    hoveredToggle.setBounds (136, 300, 96, 24);
    restingToggle.setBounds (248, 300, 96, 24);
    // The 28-pixel round toggles at y 298 centre on y 312, the same line as the 24-pixel toggles
    // at y 300.
    bypassToggle.setBounds (360, 298, 28, 28);
    pingPongRoundToggle.setBounds (400, 298, 28, 28);
    missingRoundToggle.setBounds (440, 298, 28, 28);
    syncSelector.setBounds (24, 344, 96, 24);

    metersCaption.setBounds (484, 236, 124, 16);
    // The meters run 180 pixels down from y 262 to y 442, which is within the 484-pixel canvas.
    inputMeter.setBounds (490, 262, 36, 180);
    outputMeter.setBounds (534, 262, 36, 180);
    monoMeter.setBounds (582, 262, 16, 180);

    noticesCaption.setBounds (16, 384, 452, 16);
    infoNotice.setBounds (24, 408, 270, 28);
    attentionNotice.setBounds (24, 444, 270, 28);

    listCaption.setBounds (640, 12, 244, 16);
    openSelector.setBounds (680, 36, 96, 24);
}

void WidgetGallery::putWidgetsInTheirStates()
{
    // A normalised value of 1 switches ping-pong on, and both toggles bound to its ID show that.
    handles[delay::model::pingpong].parameter.setValueNotifyingHost (1.0f);
    auto& sync = handles[delay::model::sync].parameter;
    // indexOf gives the sixteenth's choice index, and convertTo0to1 maps that index to the
    // normalised value that setValueNotifyingHost expects. Both selectors share this parameter.
    sync.setValueNotifyingHost (sync.convertTo0to1 ((float) delay::model::indexOf (delay::model::Sync::sixteenth)));

    // The mouse only enters the feedback knob, which gives it its hover look. The point is in the
    // knob's own coordinates.
    kelm::test::SyntheticMouse (feedbackKnob).enter ({ 48.0f, 60.0f });

    // A drag that is still held: the knob's own slider takes the mouse.
    if (auto* toneSlider = toneKnob.getChildComponent (0))
    {
        // The press at y 50 followed by a drag to y 20 moves the mouse 30 pixels up. No release is
        // sent here, so the slider is still mid-drag when the snapshot is taken.
        kelm::test::SyntheticMouse drag (*toneSlider);
        drag.press ({ 48.0f, 50.0f });
        drag.dragTo ({ 48.0f, 20.0f });
    }

    // The chip is pressed and dragged from y 10 to y -20, above its own bounds, and it is not
    // released here either.
    kelm::test::SyntheticMouse chipDrag (draggedChip);
    chipDrag.press ({ 32.0f, 10.0f });
    chipDrag.dragTo ({ 32.0f, -20.0f });

    kelm::test::SyntheticMouse (typedChip).click ({ 32.0f, 10.0f });

    // The hover state is set on the toggle directly rather than through mouse events.
    hoveredToggle.setState (juce::Button::buttonOver);

    kelm::test::SyntheticMouse (openSelector).click ({ 48.0f, 12.0f });

    // The output peak of 1.2 goes past 1.0, and the clip flag is raised with it to light the clip
    // lamp. The input and mono levels stay low.
    feed (processor.getInputLevels(), 0.5f, 0.2f);
    feed (processor.getOutputLevels(), 1.2f, 0.6f);
    processor.getOutputLevels().clip = true;
    feed (monoLevels, 0.05f, 0.02f);
    // Calling timerCallback directly makes each meter take in the fed levels now instead of
    // waiting for its timer.
    for (auto* meter : { &inputMeter, &outputMeter, &monoMeter })
        meter->timerCallback();

    infoNotice.show ("Will be saved as \"Lead Verb\".", gui::NoticeLine::Kind::info);
    attentionNotice.show ("Could not save \"Night Bus\": the preset folder cannot be made (file exists).",
                          gui::NoticeLine::Kind::attention);

    tooltips.toggleInstant();
    tooltips.requestTooltip (timeKnob, delay::texts::tooltip (delay::model::time));
}

void WidgetGallery::paint (juce::Graphics& g)
{
    // The panel spans x 12 to 612 and y 30 to 182, which frames the knob row that starts at y 36.
    g.fillAll (theme.windowBackground);
    gui::drawPanel (g, { 12.0f, 30.0f, 600.0f, 152.0f }, theme);
}

juce::Image WidgetGallery::snapshot (float scale)
{
    // Children are included, and the image is the canvas size times the scale. For example, a
    // scale of 2.0 gives 1800 by 968.
    return createComponentSnapshot (getLocalBounds(), true, scale);
}
} // namespace kelm::tools

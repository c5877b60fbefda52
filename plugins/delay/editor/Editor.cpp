/*
 * Builds the delay's window. It creates each control bound to the processor's parameter state,
 * styles the sync caption, adds the controls to the shell's content and places them at fixed
 * logical coordinates. Ping-pong and mix go into the shell's bottom bar. The constructor switches
 * the processor's level reporting on for the meters, and the destructor switches it off and
 * detaches the bar's centre. Tooltips are looked up in the delay's own texts first, then in the
 * shell's.
 */
#include "Editor.h"

#include "plugins/delay/processor/ParameterTexts.h"
#include "gui/kelm_Typography.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
// The logical size handed to the shell. Every setBounds below is in these units.
constexpr int logicalWidth = 640;
constexpr int logicalHeight = 496;
// The width the bottom bar gives its centre control, the ping-pong toggle.
constexpr int pingpongWidth = 96;
} // namespace

Editor::Editor (Processor& delayProcessor)
    : EditorShell (delayProcessor, accent(), logicalWidth, logicalHeight)
{
    using kelm::gui::Knob;
    auto& state = delayProcessor.getStateManager();
    // Every knob is bound to the state by the parameter's ID and takes its caption and tooltip
    // from the same parameter, so a knob cannot show one parameter's text for another's value.
    const auto knob = [&] (const model::Parameter& parameter, Knob::Size size)
    {
        return std::make_unique<Knob> (state, parameter.id, texts::caption (parameter), theme, false,
                                       texts::tooltip (parameter), size);
    };

    timeline = std::make_unique<TapTimelineView> (delayProcessor, theme);
    inputMeter = std::make_unique<kelm::gui::LevelMeter> (delayProcessor.getInputLevels(), theme, 2, "in");
    outputMeter = std::make_unique<kelm::gui::LevelMeter> (delayProcessor.getOutputLevels(), theme, 2, "out");
    // Paired with showLevels (false) in the destructor, so the meters read levels only while the
    // editor lives.
    delayProcessor.showLevels (true);
    sectionLabel = std::make_unique<kelm::gui::SectionLabel> ("delay", theme);
    timeKnob = knob (model::time, Knob::Large);
    feedbackKnob = knob (model::feedback, Knob::Large);
    toneKnob = knob (model::tone, Knob::Medium);
    syncSelector = std::make_unique<kelm::gui::PopupSelector> (state, model::sync.id, theme, texts::tooltip (model::sync));
    syncLabel = std::make_unique<juce::Label> (juce::String(), texts::caption (model::sync));
    pingpongToggle = std::make_unique<kelm::gui::Toggle> (state, model::pingpong.id, texts::caption (model::pingpong),
                                                          texts::tooltip (model::pingpong));

    syncLabel->setFont (kelm::gui::displayFont (12.0f));
    syncLabel->setColour (juce::Label::textColourId, theme.textSecondary);
    syncLabel->setJustificationType (juce::Justification::centred);
    syncLabel->setBorderSize (juce::BorderSize<int> (0));
    syncLabel->setInterceptsMouseClicks (false, false);
    // The selector is named by its caption, as a screen reader should announce it.
    syncSelector->setTitle (syncLabel->getText());

    // The ping-pong toggle is left out of this list because the bottom bar holds it, not the
    // content.
    for (auto* control : std::initializer_list<juce::Component*> { timeline.get(), inputMeter.get(), outputMeter.get(),
                                                                   sectionLabel.get(), timeKnob.get(), syncSelector.get(),
                                                                   syncLabel.get(), feedbackKnob.get(), toneKnob.get() })
        content.addAndMakeVisible (control);

    timeline->setBounds (16, 12, 532, 200);
    inputMeter->setBounds (556, 12, 36, 215);
    outputMeter->setBounds (596, 12, 36, 215);
    sectionLabel->setBounds (16, 222, 532, 16);
    timeKnob->setBounds (40, 240, Knob::cellWidth, Knob::cellHeight);
    feedbackKnob->setBounds (180, 240, Knob::cellWidth, Knob::cellHeight);
    toneKnob->setBounds (320, 240, Knob::cellWidth, Knob::cellHeight);
    // The caption sits at the knobs' top row, with its selector lower in the same 96-wide column.
    syncLabel->setBounds (440, 240, 96, 15);
    syncSelector->setBounds (440, 356, 96, 24);

    bottomBar.setCentre (pingpongToggle.get(), pingpongWidth);
    // Mix appears only as a chip in the bar, with no knob in the content.
    bottomBar.addChip (texts::caption (model::mix), model::mix.id, texts::tooltip (model::mix));
}

juce::String Editor::englishTooltip (const juce::String& german) const
{
    const auto english = texts::englishTooltip (german);
    // An empty result means the German text is not one of the delay's own, so the shell's table
    // decides.
    return english.isNotEmpty() ? english : EditorShell::englishTooltip (german);
}

Editor::~Editor()
{
    // The shell holds the processor as a base reference. The cast holds because the constructor
    // only accepts a Processor.
    static_cast<Processor&> (processor).showLevels (false);
    // The bar keeps a plain pointer to its centre, which goes before the bar does.
    bottomBar.setCentre (nullptr, 0);
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include "plugins/delay/processor/Processor.h"
#include "TapTimelineView.h"
#include "gui/EditorShell.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/PopupSelector.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"

#include <memory>

namespace kelm::plugins::kelmdelay
{
/** The delay's window: the echo timeline with the input and output meters beside it, and the
    parameters' controls below it and in the bottom bar. Laid out once in logical coordinates;
    the shell scales it. */
class Editor : public kelm::gui::EditorShell
{
public:
    explicit Editor (Processor& processor);
    ~Editor() override;

    juce::String englishTooltip (const juce::String& german) const override;

    /** The delay's accent, around which everything shown for it is drawn. */
    static juce::Colour accent() { return juce::Colour (0xff4a3fc9); }

private:
    std::unique_ptr<TapTimelineView> timeline;
    std::unique_ptr<kelm::gui::LevelMeter> inputMeter;
    std::unique_ptr<kelm::gui::LevelMeter> outputMeter;
    std::unique_ptr<kelm::gui::SectionLabel> sectionLabel;
    std::unique_ptr<kelm::gui::Knob> timeKnob;
    std::unique_ptr<kelm::gui::Knob> feedbackKnob;
    std::unique_ptr<kelm::gui::Knob> toneKnob;
    std::unique_ptr<kelm::gui::PopupSelector> syncSelector;
    std::unique_ptr<juce::Label> syncLabel;
    std::unique_ptr<kelm::gui::Toggle> pingpongToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace kelm::plugins::kelmdelay

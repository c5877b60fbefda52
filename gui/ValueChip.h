#pragma once

#include "ShadowBackdrop.h"
#include "Theme.h"
#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelm::gui
{
/** A pill showing a parameter's value text. Dragging it up or down changes the value (220 px
    cover the range, 900 px with Shift); a click opens a text field in place, where Return or
    leaving the field applies the typed value and Escape discards it; a double-click anywhere on
    it resets the parameter to its default. Bound through a parameter attachment, so its edits are host
    gestures and it follows automation. */
class ValueChip : public juce::Component,
                  public juce::TextEditor::Listener
{
public:
    ValueChip (kelm::core::StateManager& state, const juce::String& paramId, const Theme& theme,
               const juce::String& tooltip);
    ~ValueChip() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    /** Up or Right and Down or Left step the value by a hundredth of its range; Return opens
        the text field. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr float keyStep = 0.01f;

private:
    class ParameterValue;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void showEditor();
    void commitEditor (bool apply);

    /** Sets the parameter from a normalised value, clamped to 0..1 and snapped to its steps. */
    void setAsCompleteGesture (float normalised);
    float legalValue (float normalised) const;
    juce::Rectangle<int> editorBounds() const;

    Theme theme;
    ShadowBackdrop backdrop;
    kelm::core::StateManager* state;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::unique_ptr<juce::TextEditor> editor;
    float dragStartValue = 0.0f;
    bool dragging = false;
    bool active = false;
    bool fieldInUse = false; // the text field has had a click of its own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};
} // namespace kelm::gui

#include "ValueChip.h"

#include "Painting.h"
#include "kelm_Typography.h"

namespace kelm::gui
{
namespace
{
constexpr int dragThreshold = 3;
constexpr float pixelsForRange = 220.0f;
constexpr float pixelsForRangeFine = 900.0f;
} // namespace

ValueChip::ValueChip (kelm::core::StateManager& stateToUse, const juce::String& paramId, const Theme& themeToUse,
                      const juce::String& tooltip)
    : theme (themeToUse),
      backdrop ({ theme.controlShadow }, [this] { return PillShape (getLocalBounds()).path(); }),
      state (&stateToUse)
{
    backdrop.follow (*this);

    if (state->parameters.getParameter (paramId) != nullptr)
    {
        parameter = &state->getParameter (paramId);
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float)
        {
            repaint();
            if (auto* handler = getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
        });
        attachment->sendInitialUpdate();

        // Reached with Tab; a click leaves the keyboard to the host, as the knobs do.
        setWantsKeyboardFocus (true);
        setMouseClickGrabsKeyboardFocus (false);
    }
    else
    {
        setEnabled (false);
    }

    if (tooltip.isNotEmpty())
        getProperties().set ("kelmTooltip", tooltip);

    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

ValueChip::~ValueChip() = default;

/** The parameter as a screen reader reads and sets it: in its own units, shown as its text. */
class ValueChip::ParameterValue : public juce::AccessibilityValueInterface
{
public:
    explicit ParameterValue (ValueChip& owner) : chip (owner) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return chip.parameter->convertFrom0to1 (chip.parameter->getValue()); }
    juce::String getCurrentValueAsString() const override { return chip.parameter->getCurrentValueAsText(); }
    void setValue (double newValue) override { chip.setAsCompleteGesture (chip.parameter->convertTo0to1 ((float) newValue)); }
    void setValueAsString (const juce::String& newValue) override { setValue (newValue.getDoubleValue()); }

    AccessibleValueRange getRange() const override
    {
        const auto& range = chip.parameter->getNormalisableRange();
        return { { range.start, range.end }, (double) (range.end - range.start) * keyStep };
    }

private:
    ValueChip& chip;
};

std::unique_ptr<juce::AccessibilityHandler> ValueChip::createAccessibilityHandler()
{
    if (parameter == nullptr)
        return createIgnoredAccessibilityHandler (*this);
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { showEditor(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ParameterValue> (*this) });
}

bool ValueChip::keyPressed (const juce::KeyPress& key)
{
    if (parameter == nullptr || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key == juce::KeyPress::returnKey)
    {
        showEditor();
        return true;
    }

    const auto up = key == juce::KeyPress::upKey || key == juce::KeyPress::rightKey;
    const auto down = key == juce::KeyPress::downKey || key == juce::KeyPress::leftKey;
    if (! up && ! down)
        return false;
    setAsCompleteGesture (parameter->getValue() + (up ? keyStep : -keyStep));
    return true;
}

float ValueChip::legalValue (float normalised) const
{
    return parameter->getNormalisableRange().snapToLegalValue (
        parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
}

void ValueChip::setAsCompleteGesture (float normalised)
{
    attachment->setValueAsCompleteGesture (legalValue (normalised));
}

juce::Rectangle<int> ValueChip::editorBounds() const
{
    return { 2, 2, juce::jmax (getWidth() - 4, 0), juce::jmax (getHeight() - 4, 0) };
}

void ValueChip::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent != this)
    {
        fieldInUse = fieldInUse || event.getNumberOfClicks() == 1;
        return;
    }

    if (parameter == nullptr)
        return;

    dragStartValue = parameter->getValue();
    dragging = false;
}

void ValueChip::mouseDrag (const juce::MouseEvent& event)
{
    if (parameter == nullptr || event.eventComponent != this)
        return;

    if (! dragging && event.getDistanceFromDragStart() > dragThreshold)
    {
        dragging = true;
        active = true;
        state->undoManager.beginNewTransaction();
        attachment->beginGesture();
        repaint();
    }

    if (dragging)
    {
        const auto dy = (float) event.getDistanceFromDragStartY();
        const auto pixels = event.mods.isShiftDown() ? pixelsForRangeFine : pixelsForRange;
        attachment->setValueAsPartOfGesture (legalValue (dragStartValue - dy / pixels));
    }
}

void ValueChip::mouseUp (const juce::MouseEvent& event)
{
    if (parameter == nullptr || event.eventComponent != this)
        return;

    if (dragging)
    {
        attachment->endGesture();
        active = false;
        repaint();
    }
    else if (event.position.x >= 0.0f && event.position.x < (float) getWidth()
             && event.position.y >= 0.0f && event.position.y < (float) getHeight())
    {
        showEditor();
    }
}

void ValueChip::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The first click opens the text field, so the second lands on it; in a field the user has
    // already clicked into, a double-click selects a word instead.
    if (parameter == nullptr || (event.eventComponent != this && fieldInUse))
        return;

    // The first click's release opened a text field holding the old value; left open, its
    // focus loss would type that value back over the default.
    commitEditor (false);
    setAsCompleteGesture (parameter->getDefaultValue());
}

void ValueChip::paint (juce::Graphics& g)
{
    const PillShape pill (getLocalBounds());
    pill.fill (g, theme.controlFill);
    pill.drawOutline (g, active ? theme.accent : theme.controlOutline, active ? 1.4f : 1.0f);

    if (editor == nullptr && parameter != nullptr)
    {
        g.setColour (theme.textPrimary);
        g.setFont (bodyFont (juce::jmin (pill.face.getHeight() * 0.68f, 13.5f)));
        g.drawText (parameter->getCurrentValueAsText(), pill.face, juce::Justification::centred, true);
    }
}

void ValueChip::resized()
{
    if (editor != nullptr)
        editor->setBounds (editorBounds());
}

void ValueChip::showEditor()
{
    editor.reset();
    editor = std::make_unique<juce::TextEditor>();
    // A child first: the field takes its text colour from the look-and-feel when text is set.
    addAndMakeVisible (*editor);
    editor->setBounds (editorBounds());
    editor->setJustification (juce::Justification::centred);
    editor->setFont (bodyFont (12.0f));
    editor->setText (parameter->getCurrentValueAsText(), false);
    editor->setSelectAllWhenFocused (true);
    editor->addListener (this);
    editor->addMouseListener (this, false);
    fieldInUse = false;
    editor->grabKeyboardFocus();
    repaint();
}

void ValueChip::commitEditor (bool apply)
{
    if (editor == nullptr)
        return;

    const auto text = editor->getText();
    editor->removeListener (this);
    editor->removeMouseListener (this);

    // Let go of the keyboard now: on the field's deletion JUCE would hand it to the first
    // neighbour that takes keys, such as a switch that Space flips.
    editor->giveAwayKeyboardFocus();

    // This runs inside one of the editor's own callbacks, so it may only be deleted later.
    std::shared_ptr<juce::TextEditor> closing (editor.release());
    juce::MessageManager::callAsync ([closing]() mutable { closing.reset(); });

    if (apply && parameter != nullptr && text.isNotEmpty())
        setAsCompleteGesture (parameter->getValueForText (text));

    repaint();
}

void ValueChip::textEditorReturnKeyPressed (juce::TextEditor&) { commitEditor (true); }

void ValueChip::textEditorEscapeKeyPressed (juce::TextEditor&) { commitEditor (false); }

void ValueChip::textEditorFocusLost (juce::TextEditor&) { commitEditor (true); }
} // namespace kelm::gui

/*
 * Implements a circular on/off button bound to a parameter, drawn with a power or delta icon. The
 * attachment callback keeps the on flag, the painting and the accessibility state in step with the
 * parameter. Clicks, Space or Return and screen-reader actions all go through flip, which writes
 * the opposite value as one gesture. The shadow and the painted disc share discBounds, so they
 * stay aligned. Without a matching parameter the toggle is disabled and ignored by screen readers,
 * and flip does nothing.
 */
#include "RoundToggle.h"

#include "Painting.h"

namespace kelm::gui
{
RoundToggle::RoundToggle (kelm::core::StateManager& state, const juce::String& paramId, Icon iconToDraw,
                          const Theme& themeToUse, const juce::String& tooltip)
    : theme (themeToUse),
      icon (iconToDraw),
      backdrop ({ theme.controlShadow }, [this]
                {
                    juce::Path disc;
                    disc.addEllipse (discBounds());
                    return disc;
                })
{
    backdrop.follow (*this);

    if (state.parameters.getParameter (paramId) != nullptr)
    {
        parameter = &state.getParameter (paramId);
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float value)
        {
            // Any value above 0.5 reads as on.
            on = value > 0.5f;
            repaint();
            if (auto* handler = getAccessibilityHandler())
                handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
        });
        // Sets on from the parameter's current value before the first paint.
        attachment->sendInitialUpdate();

        // Reached with Tab; its own click leaves the keyboard where it was, so that a Space
        // meant for the host after clicking bypass does not flip it back.
        setWantsKeyboardFocus (true);
        setMouseClickGrabsKeyboardFocus (false);
    }
    else
    {
        setEnabled (false);
    }

    if (tooltip.isNotEmpty())
    {
        getProperties().set ("kelmTooltip", tooltip);
        setTitle (tooltip);
    }

    // The outline shows whether the mouse is over the toggle.
    setRepaintsOnMouseActivity (true);
}

RoundToggle::~RoundToggle() = default;

/** A switch to screen readers: pressed or toggled by them, read as on or off. */
class RoundToggle::SwitchHandler : public juce::AccessibilityHandler
{
public:
    explicit SwitchHandler (RoundToggle& owner)
        : juce::AccessibilityHandler (owner, juce::AccessibilityRole::toggleButton,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&owner] { owner.flip(); })
                                          .addAction (juce::AccessibilityActionType::toggle, [&owner] { owner.flip(); })),
          toggle (owner)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
        // Always reported as checkable; checked only while on.
        return toggle.on ? state.withChecked() : state;
    }

private:
    RoundToggle& toggle;
};

std::unique_ptr<juce::AccessibilityHandler> RoundToggle::createAccessibilityHandler()
{
    if (parameter == nullptr)
        return createIgnoredAccessibilityHandler (*this);
    return std::make_unique<SwitchHandler> (*this);
}

void RoundToggle::mouseUp (const juce::MouseEvent& event)
{
    // Only a release inside the bounds flips; flip itself does nothing without a parameter.
    if (getLocalBounds().toFloat().contains (event.position))
        flip();
}

bool RoundToggle::keyPressed (const juce::KeyPress& key)
{
    if (parameter == nullptr || ! (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey))
        return false;

    flip();
    return true;
}

void RoundToggle::focusGained (FocusChangeType cause)
{
    // A click on something beside it that takes no keys hands the keyboard to the first
    // neighbour that does; a switch that Space flips must not be picked that way.
    if (cause == focusChangedByMouseClick)
        giveAwayKeyboardFocus();
}

void RoundToggle::flip()
{
    // Writes the opposite of the shown state; on changes only through the attachment callback.
    if (parameter != nullptr)
        attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

juce::Rectangle<float> RoundToggle::discBounds() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The shorter side less 2 pixels, centred; a 30 by 24 toggle gets a 22-pixel disc at (4, 1).
    const auto diameter = juce::jmin (width, height) - 2.0f;
    return { (width - diameter) * 0.5f, (height - diameter) * 0.5f, diameter, diameter };
}

void RoundToggle::paint (juce::Graphics& g)
{
    const auto circle = discBounds();
    const auto diameter = circle.getWidth();

    if (on)
    {
        // When on, the delta icon sits on an accent disc and the power icon on a primary-text
        // disc.
        g.setColour (icon == Icon::Delta ? theme.accent : theme.textPrimary);
        g.fillEllipse (circle);
    }
    else
    {
        g.setColour (theme.controlFill);
        g.fillEllipse (circle);
        const auto outlineDiameter = juce::jmax (diameter - 1.0f, 0.0f);
        g.setColour (isMouseOver() ? theme.textSecondary : theme.controlOutline);
        // Inset half a pixel and shrunk by one, so the 1.2-pixel ring stays inside the filled
        // disc.
        g.drawEllipse (circle.getX() + 0.5f, circle.getY() + 0.5f, outlineDiameter, outlineDiameter, 1.2f);
    }

    g.setColour (on ? theme.textOnActive : theme.textSecondary);
    drawIcon (g, circle);
}

void RoundToggle::drawIcon (juce::Graphics& g, juce::Rectangle<float> circle) const
{
    // The icon fills the middle 40 percent of the disc: a 22-pixel disc leaves an 8.8-pixel box.
    const auto box = circle.reduced (0.3f * circle.getWidth());
    const auto cx = box.getCentreX();
    const auto cy = box.getCentreY();

    juce::Path symbol;
    if (icon == Icon::Power)
    {
        // The ring opens at twelve o'clock, where the stem stands.
        const auto radius = box.getWidth() * 0.5f;
        // The arc skips 0.6 radians on each side of the top.
        symbol.addCentredArc (cx, cy, radius, radius, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
        // The stem runs from one pixel above the ring's box down to one pixel above its centre.
        symbol.startNewSubPath (cx, box.getY() - 1.0f);
        symbol.lineTo (cx, cy - 1.0f);
        g.strokePath (symbol, roundedStroke (1.8f));
    }
    else
    {
        // Any other icon is an outlined triangle with its apex at the top centre of the box.
        symbol.addTriangle (cx, box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
        g.strokePath (symbol, roundedStroke (1.6f));
    }
}
} // namespace kelm::gui

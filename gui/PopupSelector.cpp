/*
 * Implements a choice-parameter selector whose list floats on the editor's root component. The
 * selector mirrors the parameter into selectedIndex through a ParameterAttachment and paints a
 * pill. Clicks, Space or Return and the accessibility press all reach toggleList, which creates or
 * releases the ListOverlay. The overlay reads its owner's choice, index and theme, writes a picked
 * row back through the owner's attachment, and calls closeList on every way out. closeList clears
 * the overlay's owner pointer and defers its deletion, so an overlay callback can close its own
 * list.
 */
#include "PopupSelector.h"

#include "Painting.h"
#include "kelm_Typography.h"

#include <cmath>
#include <cstdlib>

namespace kelm::gui
{
namespace
{
    // The list's panel sits inside this margin, and the list this far from the root's edges.
    constexpr int listMargin = 4;
    // Rows start this far below the list's top, and the same gap is left below the last row;
    // openList, indexAt and paint all rely on these values agreeing.
    constexpr int firstRowTop = 8;
    constexpr int rowHeight = 24;

    // Walks up to the first ancestor tagged "kelmRoot", so the list can reach beyond the
    // selector's own parent. Without one it falls back to the direct parent, which is null while
    // the selector has no parent.
    juce::Component* listHostFor (juce::Component& selector)
    {
        for (auto* ancestor = selector.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
            if (ancestor->getProperties().contains ("kelmRoot"))
                return ancestor;

        return selector.getParentComponent();
    }

    juce::Path listPanel (juce::Rectangle<int> listBounds, float cornerRadius)
    {
        juce::Path panel;
        // The same inset path fills the panel and shapes its shadow, so the two stay aligned.
        panel.addRoundedRectangle (listBounds.toFloat().reduced ((float) listMargin), cornerRadius);
        return panel;
    }
} // namespace

/** The shown choice's name, read-only: a choice is made in the list. */
class PopupSelector::ChoiceText : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChoiceText (const PopupSelector& selectorToRead) : selector (selectorToRead) {}

    bool isReadOnly() const override { return true; }
    // This handler exists only when choice is set, and the attachment callback keeps selectedIndex
    // within the choices.
    juce::String getCurrentValueAsString() const override { return selector.choice->choices[selector.selectedIndex]; }
    // Ignored, as isReadOnly tells screen readers that the value cannot be set here.
    void setValueAsString (const juce::String&) override {}

private:
    const PopupSelector& selector;
};

PopupSelector::PopupSelector (kelm::core::StateManager& state, const juce::String& paramId, const Theme& themeToUse,
                              const juce::String& tooltip)
    : theme (themeToUse),
      backdrop ({ theme.controlShadow }, [this] { return PillShape (getLocalBounds()).path(); })
{
    // Checked first so that an unknown ID leaves choice null; a parameter of another type also
    // leaves it null through the dynamic_cast.
    if (state.parameters.getParameter (paramId) != nullptr)
        choice = dynamic_cast<juce::AudioParameterChoice*> (&state.getParameter (paramId));

    // A click on the selector must not hand the keyboard focus to a neighbour: the open list
    // would close on losing it, and the release would open it again.
    setMouseClickGrabsKeyboardFocus (false);

    // Without a choice parameter no attachment is made, so every handler below checks choice
    // before using it.
    if (choice == nullptr)
    {
        setEnabled (false);
        return;
    }

    backdrop.follow (*this);
    setWantsKeyboardFocus (true);

    // Kept as long to compare with std::lround's result; with three choices lastIndex is 2.
    const auto lastIndex = (long) choice->choices.size() - 1;
    attachment = std::make_unique<juce::ParameterAttachment> (*choice, [this, lastIndex] (float value)
    {
        // The value arrives as a float index; rounding and clamping keep it on an entry, e.g. 2.6
        // rounds to 3 and, with three choices, is clamped to 2.
        const auto index = std::lround (value);
        selectedIndex = index < 0 ? 0 : (int) juce::jmin (index, lastIndex);
        repaint();

        if (auto* handler = getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);

        // The open list marks the selected row, so it needs a redraw as well.
        if (overlay != nullptr)
            overlay->repaint();
    });
    // Sets selectedIndex from the parameter's current value before the first paint.
    attachment->sendInitialUpdate();

    if (tooltip.isNotEmpty())
    {
        // The tooltip text is kept as a component property and also becomes the accessible title.
        getProperties().set ("kelmTooltip", tooltip);
        setTitle (tooltip);
    }
}

PopupSelector::~PopupSelector()
{
    // An open list is released here, so it no longer points at this selector.
    closeList();
}

void PopupSelector::mouseUp (const juce::MouseEvent& event)
{
    // Only a release inside the bounds toggles, so pressing, dragging off the pill and releasing
    // does nothing.
    if (choice != nullptr && getLocalBounds().toFloat().contains (event.position))
        toggleList();
}

bool PopupSelector::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes modified keys on to other key listeners.
    if (choice == nullptr || key.getModifiers().isAnyModifierKeyDown())
        return false;
    if (key == juce::KeyPress::spaceKey || key == juce::KeyPress::returnKey)
    {
        toggleList();
        return true;
    }

    const auto step = key == juce::KeyPress::downKey ? 1 : key == juce::KeyPress::upKey ? -1 : 0;
    if (step == 0)
        return false;
    // Clamped at both ends: Up on the first choice keeps index 0, which is sent again unchanged.
    const auto index = juce::jlimit (0, choice->choices.size() - 1, selectedIndex + step);
    // The display does not change here; selectedIndex follows through the attachment callback.
    attachment->setValueAsCompleteGesture ((float) index);
    return true;
}

void PopupSelector::toggleList()
{
    if (overlay != nullptr)
        closeList();
    else
        openList();
}

std::unique_ptr<juce::AccessibilityHandler> PopupSelector::createAccessibilityHandler()
{
    if (choice == nullptr)
        return createIgnoredAccessibilityHandler (*this);

    // Press and showMenu share this action, so a screen reader's menu command opens the list just
    // like a click.
    const auto pressed = [this] { toggleList(); };
    return std::make_unique<juce::AccessibilityHandler> (
        *this,
        juce::AccessibilityRole::comboBox,
        juce::AccessibilityActions()
            .addAction (juce::AccessibilityActionType::press, pressed)
            .addAction (juce::AccessibilityActionType::showMenu, pressed),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ChoiceText> (*this) });
}

void PopupSelector::paint (juce::Graphics& g)
{
    if (choice == nullptr)
        return;

    const PillShape pill (getLocalBounds());
    pill.fill (g, theme.controlFill);
    // The accent outline marks the selector whose list is open.
    pill.drawOutline (g, overlay != nullptr ? theme.accent : theme.controlOutline, 1.0f);

    const auto w = pill.face.getWidth();
    const auto h = pill.face.getHeight();
    g.setColour (theme.textPrimary);
    g.setFont (bodyFont (juce::jmin (h * 0.6f, 12.5f)));
    // The text starts 11 pixels in and leaves room for the arrow; a 100-pixel-wide control has a
    // 98-pixel face and gives the text 98 - 20 - 12 = 66 pixels.
    g.drawText (choice->choices[selectedIndex],
                juce::Rectangle<float> (11.0f, 1.0f, juce::jmax (juce::jmax (w - 20.0f, 0.0f) - 12.0f, 0.0f), h),
                juce::Justification::centred, true);

    // The arrow's centre sits 12 pixels left of the face's right edge (the face starts at x = 1)
    // and points down 4 pixels from the middle.
    const auto arrowX = w + 1.0f - 12.0f;
    const auto arrowY = h * 0.5f;
    juce::Path arrow;
    arrow.addTriangle (arrowX - 3.5f, arrowY, arrowX + 3.5f, arrowY, arrowX, arrowY + 4.0f);
    g.setColour (theme.textSecondary);
    g.fillPath (arrow);
}

void PopupSelector::openList()
{
    auto* host = listHostFor (*this);
    // Without a host there is nowhere to place the list, so nothing opens.
    if (host == nullptr || choice == nullptr)
        return;

    overlay = std::make_unique<ListOverlay> (*this);

    // Every row plus the gaps above and below; three choices give 3 * 24 + 16 = 88 pixels.
    const auto listHeight = choice->choices.size() * rowHeight + 2 * firstRowTop;
    // 24 pixels wider than the selector, but never narrower than 120.
    const auto listWidth = juce::jmax (getWidth() + 24, 120);

    // The point just below the selector, in the host's coordinates.
    const auto below = host->getLocalPoint (this, juce::Point<int> (0, getHeight() + listMargin));
    // Near the host's left edge the list snaps to the margin; otherwise it starts 12 pixels left
    // of the selector, pulled back so it fits. With a host 400 wide, a list 120 wide and below.x =
    // 350: min(338, 276) = 276.
    const auto x = below.x < 16 ? listMargin
                                : juce::jmin (below.x - 12, juce::jmax (host->getWidth() - listWidth - listMargin, listMargin));
    auto y = below.y;

    // A list that would run past the host's bottom flips above the selector, its top clamped to
    // the margin even if it then covers the selector.
    if (y + listHeight > host->getHeight() - listMargin)
    {
        const auto above = host->getLocalPoint (this, juce::Point<int> (0, -listMargin));
        y = juce::jmax (above.y - listHeight, listMargin);
    }

    overlay->setBounds (x, y, listWidth, listHeight);
    // Added to the host, not to the selector, so the selector's bounds do not clip it.
    host->addAndMakeVisible (*overlay);
    overlay->toFront (true);
    // Modal so that clicks elsewhere reach inputAttemptWhenModal; false leaves the keyboard focus
    // where it is.
    overlay->enterModalState (false);
    repaint();
}

void PopupSelector::closeList()
{
    if (overlay == nullptr)
        return;

    // A click elsewhere that closes the list goes on to what it was aimed at, whichever
    // control that is, instead of being swallowed by some and not by others.
    overlay->exitModalState (0);

    // This may run inside one of the list's own callbacks, so it is hidden now and deleted later.
    overlay->owner = nullptr;
    overlay->setVisible (false);
    // Moving into a shared_ptr lets the lambda own the overlay; overlay is null from here on, so
    // the next toggleList opens a fresh list.
    juce::MessageManager::callAsync ([closing = std::shared_ptr<ListOverlay> (std::move (overlay))]() mutable
                                     { closing.reset(); });
    // Repaints to drop the accent outline.
    repaint();
}

PopupSelector::ListOverlay::ListOverlay (PopupSelector& selector)
    : owner (&selector),
      backdrop ({ selector.theme.overlayShadow },
                [this, radius = selector.theme.radiusMedium] { return listPanel (getLocalBounds(), radius); })
{
    setWantsKeyboardFocus (true);
    backdrop.follow (*this);
}

PopupSelector::ListOverlay::~ListOverlay() = default;

int PopupSelector::ListOverlay::indexAt (juce::Point<int> position) const
{
    // Clicks within about five pixels of either side, or above the first row, miss every row; the
    // rest map by division, e.g. y = 40 gives (40 - 8) / 24 = 1.
    if (owner == nullptr || position.x <= 5 || position.x >= getWidth() - 6 || position.y < firstRowTop)
        return -1;

    const auto index = (position.y - firstRowTop) / rowHeight;
    // Positions in the bottom gap map past the last row and give -1.
    return index < owner->choice->choices.size() ? index : -1;
}

void PopupSelector::ListOverlay::mouseMove (const juce::MouseEvent& event)
{
    const auto index = indexAt (event.getPosition());
    // Repaints only when the hovered row actually changes.
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        repaint();
    }
}

void PopupSelector::ListOverlay::mouseUp (const juce::MouseEvent& event)
{
    if (owner == nullptr)
        return;

    const auto index = indexAt (event.getPosition());
    // -1, a release in the margins, closes the list without changing the choice.
    if (index >= 0)
        owner->attachment->setValueAsCompleteGesture ((float) index);

    // Any release inside the list closes it, whether or not it hit a row.
    closeOwnersList();
}

void PopupSelector::ListOverlay::focusLost (FocusChangeType)
{
    closeOwnersList();
}

// A click on any other component while the list is open ends here and closes it.
void PopupSelector::ListOverlay::inputAttemptWhenModal()
{
    closeOwnersList();
}

bool PopupSelector::ListOverlay::canModalEventBeSentToComponent (const juce::Component* target)
{
    // A click on the selector closes the list itself; blocked, it would close and then reopen it.
    return owner != nullptr && target == owner;
}

bool PopupSelector::ListOverlay::keyPressed (const juce::KeyPress& key)
{
    // Returning false passes every other key on.
    if (key != juce::KeyPress::escapeKey)
        return false;

    closeOwnersList();
    return true;
}

void PopupSelector::ListOverlay::closeOwnersList()
{
    if (owner != nullptr)
        owner->closeList();
}

void PopupSelector::ListOverlay::paint (juce::Graphics& g)
{
    if (owner == nullptr)
        return;

    const auto& theme = owner->theme;
    const auto width = (float) getWidth();

    g.setColour (theme.controlFill);
    g.fillPath (listPanel (getLocalBounds(), theme.radiusMedium));

    // Half a pixel further in, so the 1-pixel outline stays crisp.
    g.setColour (theme.controlOutline);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced ((float) listMargin + 0.5f), theme.radiusMedium, 1.0f);

    g.setFont (bodyFont (12.5f));
    const auto& names = owner->choice->choices;

    for (int i = 0; i < names.size(); ++i)
    {
        // Row tops use the same formula as indexAt, so the highlight covers exactly the row a
        // click would pick.
        const auto top = (float) (firstRowTop + i * rowHeight);
        const auto selected = i == owner->selectedIndex;

        if (i == hoveredIndex)
        {
            g.setColour (theme.accentSoft);
            // The hover highlight is inset 8 pixels on each side and 1 pixel top and bottom, so
            // neighbouring rows do not touch.
            g.fillRoundedRectangle (8.0f, top + 1.0f, juce::jmax (width - 16.0f, 0.0f), (float) rowHeight - 2.0f,
                                    theme.radiusSmall);
        }

        g.setColour (selected ? theme.textPrimary : theme.textSecondary);
        g.drawText (names[i], juce::Rectangle<float> (20.0f, top, juce::jmax (width - 40.0f, 0.0f), (float) rowHeight),
                    juce::Justification::centredLeft, true);

        if (selected)
        {
            g.setColour (theme.activeFill);
            // A 4-pixel dot left of the name marks the current choice, centred at top + 12 in the
            // 24-pixel row.
            g.fillEllipse (12.0f, top + 10.0f, 4.0f, 4.0f);
        }
    }
}
} // namespace kelm::gui

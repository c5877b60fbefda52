#pragma once

#include "ShadowBackdrop.h"
#include "Theme.h"
#include "core/StateManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelm::gui
{
/** Picks one entry of a choice parameter. At rest a pill with the current choice; a click
    opens a floating list of all choices on the editor's root component (the ancestor with the
    property "kelmRoot"). Disabled and drawn as nothing if the ID is not a choice parameter. */
class PopupSelector : public juce::Component
{
public:
    PopupSelector (kelm::core::StateManager& state, const juce::String& paramId, const Theme& theme,
                   const juce::String& tooltip);
    ~PopupSelector() override;

    void mouseUp (const juce::MouseEvent& event) override;
    /** Space or Return opens the list; Up and Down step through the choices without it. */
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    /** The open list: a row per choice. A click on a row picks it; a click anywhere else, a
        focus change or Escape closes it without a change. It is modal while open, so that it
        learns of clicks elsewhere in the editor; clicks on its own selector pass. */
    class ListOverlay : public juce::Component
    {
    public:
        explicit ListOverlay (PopupSelector& owner);
        ~ListOverlay() override;

        void mouseMove (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void paint (juce::Graphics& g) override;
        void focusLost (FocusChangeType cause) override;
        void inputAttemptWhenModal() override;
        bool canModalEventBeSentToComponent (const juce::Component* target) override;
        bool keyPressed (const juce::KeyPress& key) override;

        /** The row under a position, or -1 for the margins and the space around the rows. */
        int indexAt (juce::Point<int> position) const;

    private:
        friend class PopupSelector;

        void closeOwnersList();

        // Null once the selector has let go of it: a list waiting for its deletion may
        // outlive its selector.
        PopupSelector* owner;
        ShadowBackdrop backdrop;
        int hoveredIndex = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListOverlay)
    };

private:
    class ChoiceText;

    /** A combo box to screen readers, whose value is the shown choice and whose press action
        opens or closes the list; nothing to them without a choice parameter. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void openList();
    void closeList();
    void toggleList();

    Theme theme;
    ShadowBackdrop backdrop;
    juce::AudioParameterChoice* choice = nullptr;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    std::unique_ptr<ListOverlay> overlay;
    int selectedIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupSelector)
};
} // namespace kelm::gui

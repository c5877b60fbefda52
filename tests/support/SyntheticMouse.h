#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::test
{
/** Sends one press at a time to a component's mouse callbacks, with the positions, click
    counts and drag flags that JUCE would give them, so widgets are driven as a user drives
    them without a window or a real pointer. Positions are in the target's coordinates. */
class SyntheticMouse
{
public:
    explicit SyntheticMouse (juce::Component& target);

    void enter (juce::Point<float> at);
    void exit (juce::Point<float> at);
    void move (juce::Point<float> at);

    /** Presses the left button; modifiers such as Shift or Alt are held until the release. */
    void press (juce::Point<float> at, juce::ModifierKeys held = {}, int clicks = 1);
    void dragTo (juce::Point<float> at);
    void release (juce::Point<float> at);

    /** A press and release, then the second click with its double-click callback. */
    void doubleClick (juce::Point<float> at);

    /** A press and release at one point. */
    void click (juce::Point<float> at, juce::ModifierKeys held = {});

    /** A press, one move and the release where the move ended. */
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys held = {});

private:
    juce::MouseEvent eventAt (juce::Point<float> at, juce::ModifierKeys mods, bool dragged) const;

    juce::Component& target;
    juce::ModifierKeys heldKeys;
    juce::Point<float> downPosition;
    juce::Time downTime;
    int clickCount = 1;
    bool dragged = false;
};
} // namespace kelm::test

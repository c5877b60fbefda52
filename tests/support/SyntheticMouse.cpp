/*
 * Builds juce::MouseEvents by hand and calls the target's mouse callbacks directly, without a peer
 * or any hit-testing. press records the state that later events reuse: the held keys, the down
 * position and time, the click count and whether a drag happened. dragTo and release then report
 * that state back. click, drag and doubleClick chain the single steps in the order JUCE would call
 * them.
 */
#include "SyntheticMouse.h"

namespace kelm::test
{
SyntheticMouse::SyntheticMouse (juce::Component& targetToDrive)
    : target (targetToDrive)
{
}

juce::MouseEvent SyntheticMouse::eventAt (juce::Point<float> at, juce::ModifierKeys mods, bool wasDragged) const
{
    // The target is both the event component and the originator. The down position and time come
    // from the last press, which is why events sent before any press carry a default position and
    // time.
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             juce::Time::getCurrentTime(),
             downPosition,
             downTime,
             clickCount,
             wasDragged };
}

void SyntheticMouse::enter (juce::Point<float> at) { target.mouseEnter (eventAt (at, heldKeys, false)); }

void SyntheticMouse::exit (juce::Point<float> at) { target.mouseExit (eventAt (at, heldKeys, false)); }

void SyntheticMouse::move (juce::Point<float> at) { target.mouseMove (eventAt (at, heldKeys, false)); }

void SyntheticMouse::press (juce::Point<float> at, juce::ModifierKeys held, int clicks)
{
    heldKeys = held;
    downPosition = at;
    downTime = juce::Time::getCurrentTime();
    clickCount = clicks;
    dragged = false;
    // Only the press, the drag and the release carry the left-button flag. Enter, exit and move
    // carry just the held keys.
    target.mouseDown (eventAt (at, heldKeys.withFlags (juce::ModifierKeys::leftButtonModifier), false));
}

void SyntheticMouse::dragTo (juce::Point<float> at)
{
    dragged = true;
    target.mouseDrag (eventAt (at, heldKeys.withFlags (juce::ModifierKeys::leftButtonModifier), true));
}

void SyntheticMouse::release (juce::Point<float> at)
{
    target.mouseUp (eventAt (at, heldKeys.withFlags (juce::ModifierKeys::leftButtonModifier), dragged));
    // Clearing the keys after the release means later moves carry no modifiers.
    heldKeys = {};
}

void SyntheticMouse::click (juce::Point<float> at, juce::ModifierKeys held)
{
    press (at, held);
    release (at);
}

void SyntheticMouse::drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys held)
{
    press (from, held);
    dragTo (to);
    release (to);
}

// The first click has a click count of 1 and the second press a count of 2. Then mouseDoubleClick
// follows, with no modifiers.
void SyntheticMouse::doubleClick (juce::Point<float> at)
{
    click (at);
    press (at, {}, 2);
    release (at);
    target.mouseDoubleClick (eventAt (at, {}, false));
}
} // namespace kelm::test

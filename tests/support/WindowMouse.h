#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::test
{
/** Sends the mouse to a window on the desktop through its peer, as the windowing system does,
    so that JUCE itself decides which component an event reaches: mouse listeners, modal
    blocking, focus and drag rules all apply. The messages each step posts are served before the
    next one, as they are in a human's pauses. Positions are in the window's coordinates. */
class WindowMouse
{
public:
    explicit WindowMouse (juce::Component& window);

    void moveTo (juce::Point<float> at);
    void click (juce::Point<float> at);
    void drag (juce::Point<float> from, juce::Point<float> to);

    /** Where a component's centre is in the window, through any transforms on the way. */
    juce::Point<float> centreOf (const juce::Component& component) const;

private:
    void send (juce::Point<float> at, juce::ModifierKeys buttons);

    juce::Component& window;
};
} // namespace kelm::test

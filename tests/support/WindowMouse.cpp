/*
 * Turns each step into a raw peer mouse event and serves the pending messages after every event.
 * click sends a move, a press and a release at one point. drag presses, moves in eight equal steps
 * and releases at the end.
 */
#include "WindowMouse.h"

#include "hosting/MessageLoop.h"

namespace kelm::test
{
namespace
{
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
} // namespace

WindowMouse::WindowMouse (juce::Component& windowToDrive)
    : window (windowToDrive)
{
}

void WindowMouse::send (juce::Point<float> at, juce::ModifierKeys buttons)
{
    auto* peer = window.getPeer();
    // The window must be on the desktop, because only then does it have a peer.
    jassert (peer != nullptr);
    // The windowing layer records the buttons before it passes an event on; menus poll them.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags());
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    kelm::hosting::serveMessages();
}

void WindowMouse::moveTo (juce::Point<float> at) { send (at, {}); }

void WindowMouse::click (juce::Point<float> at)
{
    send (at, {});
    send (at, leftButton);
    send (at, {});
}

void WindowMouse::drag (juce::Point<float> from, juce::Point<float> to)
{
    send (from, {});
    send (from, leftButton);
    constexpr int steps = 8;
    // From (0, 0) to (80, 0), the eight steps pass x = 10, 20, … 80 with the button held, so the
    // last step lands exactly on the end point.
    for (int step = 1; step <= steps; ++step)
        send (from + (to - from) * ((float) step / (float) steps), leftButton);
    send (to, {});
}

juce::Point<float> WindowMouse::centreOf (const juce::Component& component) const
{
    return window.getLocalPoint (&component, component.getLocalBounds().toFloat().getCentre());
}
} // namespace kelm::test

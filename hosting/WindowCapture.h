#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::hosting
{
/** Reads what a window on the X display shows, child windows included. A plug-in's editor
    draws into an X window of its own inside the host's, so a snapshot of the host-side
    component would show only the empty frame; the server's pixels show what the user sees. */
class WindowCapture
{
public:
    /** Throws HostError if there is no X display to talk to. */
    WindowCapture();
    ~WindowCapture();

    /** The window of a component on the desktop, at the display's pixel size. Throws
        HostError if the window cannot be read. */
    juce::Image capture (const juce::Component& onDesktop) const;

    /** A window of any program, by its native handle (an X window ID on Linux). */
    juce::Image capture (void* nativeWindow) const;

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (WindowCapture)
};
} // namespace kelm::hosting

/*
 * Finds and drives another program's top-level window on the X display. waitForWindowOf polls the
 * root's children for a viewable window whose _NET_WM_PID names the process, and stores it. title,
 * size, click and requestClose all act on that stored window, so it must be found first. The
 * constructor interns the close-protocol atoms before the program starts, and requestClose sends
 * them as a window manager would.
 */
#include "ProgramWindow.h"

#include "hosting/XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace kelm::test
{
namespace
{
    Display* xDisplay (void* display) { return static_cast<Display*> (display); }

    /** The process ID a toolkit stores on its window, or 0. */
    pid_t windowProcess (Display* display, Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        // Asks for one 32-bit item; Xlib hands 32-bit properties back as longs, hence the unsigned
        // long read.
        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False,
                                XA_CARDINAL, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr)
        {
            // Any other type, format or count leaves the result at 0.
            if (type == XA_CARDINAL && format == 32 && count == 1)
                pid = (pid_t) *reinterpret_cast<unsigned long*> (data);
            XFree (data);
        }
        return pid;
    }
} // namespace

ProgramWindow::ProgramWindow()
    : display (kelm::hosting::openXDisplay())
{
    // A desktop's window manager names these atoms when it starts; a bare X server knows them
    // only once someone does, and JUCE offers the close protocol only if they exist when it starts.
    protocolsAtom = XInternAtom (xDisplay (display), "WM_PROTOCOLS", False);
    deleteWindowAtom = XInternAtom (xDisplay (display), "WM_DELETE_WINDOW", False);
    XSync (xDisplay (display), False);
}

ProgramWindow::~ProgramWindow() { XCloseDisplay (xDisplay (display)); }

unsigned long ProgramWindow::findWindowOf (pid_t pid) const
{
    auto* const x = xDisplay (display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are searched, so a window reparented under a frame is not
    // found.
    if (XQueryTree (x, DefaultRootWindow (x), &root, &parent, &children, &count) == 0)
        return 0;

    Window found = 0;
    // Stops at the first viewable window of that process and passes over unmapped ones.
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        if (windowProcess (x, children[i]) == pid && XGetWindowAttributes (x, children[i], &attributes) != 0
            && attributes.map_state == IsViewable)
            found = children[i];
    }
    XFree (children);
    return found;
}

bool ProgramWindow::waitForWindowOf (pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checks every 20 ms until the deadline; on timeout, window is left at 0.
    while ((window = findWindowOf (pid)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    return window != 0;
}

std::string ProgramWindow::title() const
{
    // Read as bytes: toolkits store the name as UTF-8, which XFetchName refuses.
    XTextProperty name {};
    if (XGetWMName (xDisplay (display), window, &name) == 0 || name.value == nullptr)
        return {};
    const std::string title (reinterpret_cast<const char*> (name.value), name.nitems);
    XFree (name.value);
    return title;
}

ProgramWindow::Size ProgramWindow::size() const
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (xDisplay (display), window, &attributes);
    return { attributes.width, attributes.height };
}

void ProgramWindow::click (int x, int y) const
{
    auto* const xd = xDisplay (display);
    int rootX = 0, rootY = 0;
    Window child = None;
    // Window coordinates are turned into root coordinates, since XTest moves the pointer on the
    // screen rather than within a window.
    XTranslateCoordinates (xd, window, DefaultRootWindow (xd), x, y, &rootX, &rootY, &child);
    // Screen -1 means the pointer's current screen; the press and release of button 1 then click
    // wherever the pointer lands.
    XTestFakeMotionEvent (xd, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (xd, Button1, True, CurrentTime);
    XTestFakeButtonEvent (xd, Button1, False, CurrentTime);
    XFlush (xd);
}

void ProgramWindow::requestClose() const
{
    auto* const x = xDisplay (display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocolsAtom;
    event.xclient.format = 32;
    // The message names WM_DELETE_WINDOW under WM_PROTOCOLS, the form of a window manager's close
    // request, which the program may answer by closing.
    event.xclient.data.l[0] = (long) deleteWindowAtom;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (x, window, False, NoEventMask, &event);
    XFlush (x);
}
} // namespace kelm::test

/*
 * Plays a Linux host's side of an embedded editor. It opens an X display, maps a bare window for
 * the view, and keeps the plug-in's registered event handlers and timers in vectors. pump checks
 * each descriptor without waiting and serves the ready ones, then fires every timer. The test
 * calls pump itself, so the registered work runs only when it does.
 */
#include "HostPlugFrame.h"

#include "hosting/XDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <poll.h>

namespace kelm::test
{
using namespace Steinberg;

HostPlugFrame::HostPlugFrame() : display (kelm::hosting::openXDisplay())
{
    auto* x = static_cast<Display*> (display);
    window = XCreateSimpleWindow (x, DefaultRootWindow (x), 0, 0, 640, 496, 0, 0, 0);
    XMapWindow (x, window);
    // Flushed so the window exists on the server before a view embeds into it.
    XFlush (x);
}

HostPlugFrame::~HostPlugFrame()
{
    auto* x = static_cast<Display*> (display);
    XDestroyWindow (x, window);
    // The window goes before the display connection it was made on.
    XCloseDisplay (x);
}

void HostPlugFrame::pump()
{
    // Copies: a handler may register or unregister others while it is served.
    for (const auto& [handler, fd] : std::vector (eventHandlers))
    {
        pollfd ready { fd, POLLIN, 0 };
        // A zero timeout only checks readiness; a descriptor with nothing to read is skipped this
        // round.
        if (poll (&ready, 1, 0) > 0)
            handler->onFDIsSet (fd);
    }
    // Timers fire on every pump, whatever interval they registered with.
    for (auto* timer : std::vector (timers))
        timer->onTimer();
}

tresult PLUGIN_API HostPlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API HostPlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    eventHandlers.emplace_back (handler, fd);
    return kResultOk;
}

tresult PLUGIN_API HostPlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    // Removes every entry for the handler, so one registered twice is gone after a single call.
    eventHandlers.erase (std::remove_if (eventHandlers.begin(), eventHandlers.end(),
                                         [handler] (const auto& entry) { return entry.first == handler; }),
                         eventHandlers.end());
    return kResultOk;
}

tresult PLUGIN_API HostPlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval)
{
    timers.push_back (handler);
    return kResultOk;
}

tresult PLUGIN_API HostPlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
    return kResultOk;
}

tresult PLUGIN_API HostPlugFrame::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
    {
        *object = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}
} // namespace kelm::test

#include "XDisplay.h"

#include "HostError.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace kelm::hosting
{
namespace
{
    constexpr int connectAttempts = 5;
} // namespace

void* openXDisplay()
{
    const char* name = std::getenv ("DISPLAY");
    if (name == nullptr || *name == 0)
        throw HostError ("no X display to open windows on (set DISPLAY, or run under xvfb-run)");

    // A loaded machine's X server has been seen to refuse a connection now and then.
    Display* display = nullptr;
    for (int attempt = 0; attempt < connectAttempts && display == nullptr; ++attempt)
    {
        if (attempt > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
        display = XOpenDisplay (nullptr);
    }
    if (display == nullptr)
        throw HostError ("cannot open the X display '" + std::string (name) + "'");
    return display;
}
} // namespace kelm::hosting

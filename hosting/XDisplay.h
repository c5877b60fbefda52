#pragma once

namespace kelm::hosting
{
/** A new connection to the X display ($DISPLAY), as an Xlib Display*, for XCloseDisplay to end.
    Throws HostError if there is no display to talk to. */
void* openXDisplay();
} // namespace kelm::hosting

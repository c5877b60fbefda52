#pragma once

namespace kelm::hosting
{
/** Xlib's default error handler ends the process. JUCE replaces it only in a JUCEApplication,
    so host tools and GUI tests, which are not, install this one: it ignores X errors, which
    under a bare X server (Xvfb without a window manager) are harmless. */
void installLenientXErrorHandler();
} // namespace kelm::hosting

/*
 * Installs an Xlib error handler that returns zero, so X errors leave the process running.
 */
#include "LenientXErrors.h"

#include <X11/Xlib.h>

namespace kelm::hosting
{
namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void installLenientXErrorHandler()
{
    XSetErrorHandler (ignoreXError);
}
} // namespace kelm::hosting

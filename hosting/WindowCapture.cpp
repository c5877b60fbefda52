/*
 * Reads a window's pixels from the X server. The constructor opens its own display connection, and
 * the destructor closes it. The component overload passes the peer's native handle to the handle
 * overload. That overload flushes the connection, checks that the window is viewable and fetches
 * the whole window as one XImage. It then converts each pixel into an RGB juce::Image through the
 * image's colour masks. Every failure is thrown as HostError.
 */
#include "WindowCapture.h"

#include "HostError.h"
#include "XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace kelm::hosting
{
namespace
{
    Display* xDisplay (void* display) { return static_cast<Display*> (display); }

    struct ImageDeleter
    {
        // Lets the unique_ptr below free the XImage on every way out of capture.
        void operator() (XImage* image) const { XDestroyImage (image); }
    };

    /** The bits of a mask as an 8-bit channel. */
    juce::uint8 channel (unsigned long pixel, unsigned long mask)
    {
        // With no bits set, the shift search below would never stop.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto maximum = mask >> shift;
        // The masked bits are scaled to 0 ... 255. For a mask of 0xF800, the shift is 11 and the
        // maximum is 31, so the bits 16 give 16 × 255 / 31 = 131.
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maximum);
    }
} // namespace

WindowCapture::WindowCapture()
    : display (openXDisplay())
{
}

WindowCapture::~WindowCapture()
{
    XCloseDisplay (xDisplay (display));
}

juce::Image WindowCapture::capture (const juce::Component& onDesktop) const
{
    auto* peer = onDesktop.getPeer();
    if (peer == nullptr)
        throw HostError ("the editor has no window to capture");

    return capture (peer->getNativeHandle());
}

juce::Image WindowCapture::capture (void* nativeWindow) const
{
    const auto window = (::Window) (juce::pointer_sized_uint) nativeWindow;
    // Waits until the server has handled every request sent so far, so the attributes and pixels
    // below are current.
    XSync (xDisplay (display), False);

    XWindowAttributes attributes {};
    // IsViewable holds only when the window and all its ancestors are mapped. A zero return means
    // the window could not be queried.
    if (XGetWindowAttributes (xDisplay (display), window, &attributes) == 0 || attributes.map_state != IsViewable)
        throw HostError ("the editor's window is not on screen");

    const std::unique_ptr<XImage, ImageDeleter> pixels (
        XGetImage (xDisplay (display), window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                   AllPlanes, ZPixmap));
    if (pixels == nullptr)
        throw HostError ("cannot read the editor's window from the X server");

    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (pixels.get(), x, y);
            bitmap.setPixelColour (x, y, juce::Colour (channel (pixel, pixels->red_mask),
                                                       channel (pixel, pixels->green_mask),
                                                       channel (pixel, pixels->blue_mask)));
        }
    return image;
}
} // namespace kelm::hosting

/*
 * Reads a window's pixels on Windows through GDI. The constructor takes the screen's device
 * context, and the destructor releases it. The component overload finds the component's native
 * window through its peer and passes it to the handle overload. That overload copies the window's
 * rectangle from the screen into a memory bitmap, reads it back as 32-bit rows and turns each BGRA
 * pixel into an RGB juce::Image. Every failure is thrown as HostError.
 */
#include "WindowCapture.h"

#include "HostError.h"

#include <windows.h>

namespace kelm::hosting
{
namespace
{
    HDC screen (void* display) { return static_cast<HDC> (display); }
} // namespace

WindowCapture::WindowCapture()
{
    display = GetDC (nullptr);
    if (display == nullptr)
        throw HostError ("cannot read the screen");
}

WindowCapture::~WindowCapture()
{
    ReleaseDC (nullptr, screen (display));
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
    // The plug-in draws into a child window of its own, so the pixels are read from the screen,
    // where both show, rather than from the host's window.
    const auto window = static_cast<HWND> (nativeWindow);
    RECT area {};
    if (! IsWindowVisible (window) || ! GetWindowRect (window, &area))
        throw HostError ("the editor's window is not on screen");
    // The rectangle is in screen coordinates, so left 100 and right 900 give a width of 800.
    const auto width = (int) (area.right - area.left), height = (int) (area.bottom - area.top);

    const auto memory = CreateCompatibleDC (screen (display));
    const auto bitmap = CreateCompatibleBitmap (screen (display), width, height);
    const auto previous = SelectObject (memory, bitmap);
    const auto copied = BitBlt (memory, 0, 0, width, height, screen (display), area.left, area.top, SRCCOPY);
    // GetDIBits needs the bitmap to be out of any device context, so the old object goes back in
    // first.
    SelectObject (memory, previous);

    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // top row first
    format.bmiHeader.biPlanes = 1;
    // At 32 bits each row is exactly width × 4 bytes with no padding, which matches the size of
    // the buffer below.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;

    juce::Image image (juce::Image::RGB, width, height, false);
    std::vector<juce::uint8> pixels ((std::size_t) width * (std::size_t) height * 4);
    // GetDIBits returns the number of rows it copied, and a failed BitBlt gives 0 here. Either way
    // the count check below catches it.
    const auto rows = copied ? GetDIBits (memory, bitmap, 0, (UINT) height, pixels.data(), &format, DIB_RGB_COLORS) : 0;
    // The GDI objects are freed before the check, so the throw does not leave them behind.
    DeleteObject (bitmap);
    DeleteDC (memory);
    if (rows != height)
        throw HostError ("cannot read the editor's window from the screen");

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Rows follow each other at 4 bytes a pixel. With a width of 800, pixel (2, 1) starts
            // at byte (800 + 2) × 4 = 3208.
            const auto* pixel = pixels.data() + ((std::size_t) y * (std::size_t) width + (std::size_t) x) * 4;
            data.setPixelColour (x, y, juce::Colour (pixel[2], pixel[1], pixel[0])); // stored as BGRA
        }
    return image;
}
} // namespace kelm::hosting

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelm::gui
{
/** An embedded image drawn much smaller than it is stored. It is decoded once through JUCE's
    image cache and reduced smoothly to the size it appears at on screen, again only when that
    size changes, never per paint. */
class ResourceImage
{
public:
    explicit ResourceImage (const char* resourceName);

    /** Width over height of the stored image; 0 when the resource is missing. */
    float aspectRatio();

    /** The image with its longer side `pixelSize` pixels long; invalid when the resource is missing. */
    const juce::Image& reducedTo (int pixelSize);

private:
    juce::Image original() const;

    const char* resourceName;
    float aspect = 0.0f;
    bool measured = false;
    juce::Image reduced;
    int reducedSize = 0;
};
} // namespace kelm::gui

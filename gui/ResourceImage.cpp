/*
 * Loads an embedded image by name and caches two derived values: its aspect ratio, measured once,
 * and one reduced copy, rebuilt only when a different size is asked for.
 */
#include "ResourceImage.h"

#include "BinaryData.h"

namespace kelm::gui
{
namespace
{
// JUCE's resampling reads only the source pixels nearest to each target pixel, so a large
// reduction in one step leaves jagged edges; halving first averages every pixel in.
juce::Image smoothlyReduced (juce::Image image, int pixelSize)
{
    // Halves while the half is still at least the target; 1000 pixels down to 100 goes 500, 250,
    // 125, and the last step scales by 100 / 125 = 0.8.
    while (juce::jmax (image.getWidth(), image.getHeight()) / 2 >= pixelSize)
        image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);

    const auto scale = (float) pixelSize / (float) juce::jmax (image.getWidth(), image.getHeight());
    // At least one pixel per side, so a very thin image does not round to zero.
    return image.rescaled (juce::jmax (juce::roundToInt ((float) image.getWidth() * scale), 1),
                           juce::jmax (juce::roundToInt ((float) image.getHeight() * scale), 1),
                           juce::Graphics::highResamplingQuality);
}
} // namespace

ResourceImage::ResourceImage (const char* name)
    : resourceName (name)
{
}

juce::Image ResourceImage::original() const
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

float ResourceImage::aspectRatio()
{
    if (! measured)
    {
        const auto image = original();
        // Cached even when the resource is missing, so a missing image keeps giving 0 without
        // another lookup.
        aspect = image.isValid() ? (float) image.getWidth() / (float) image.getHeight() : 0.0f;
        measured = true;
    }
    return aspect;
}

const juce::Image& ResourceImage::reducedTo (int pixelSize)
{
    // Only the last requested size is kept; asking for two sizes in turn rebuilds the copy each
    // time.
    if (pixelSize != reducedSize)
    {
        const auto image = original();
        reduced = image.isValid() ? smoothlyReduced (image, pixelSize) : juce::Image();
        reducedSize = pixelSize;
    }
    return reduced;
}
} // namespace kelm::gui

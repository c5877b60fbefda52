/*
 * Resolves the typefaces compiled into the binary and turns them into fonts. The TypefaceCache
 * constructor scans the embedded resource table once for each of its three faces. The font
 * functions reach the one shared cache through a SharedResourcePointer and wrap the face at the
 * asked height. The display and body lookups try the house face first, so when it is embedded both
 * resolve to it; the bold lookup searches only for its own file name. acquireTypefaces hands out a
 * handle that keeps the cache alive between calls.
 */
#include "kelm_Typography.h"

#include "FontOptions.h"

#include "BinaryData.h"

#include "core/DiagnosticLog.h"

namespace kelm::gui
{
namespace
{
constexpr const char* houseTypeface = "CoFoSans";
constexpr const char* boldTypeface = "Lato-Bold";

// The suffix test ignores case, so ".TTF" passes too; resources in any other font format are never
// loaded.
bool isTrueTypeFile (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (".ttf");
}

// Returns the first resource whose file name contains the candidate (case-sensitive) and ends in
// ".ttf" with non-empty data. A matching entry with null or empty data is passed over and the scan
// goes on.
juce::Typeface::Ptr loadFirstMatch (const char* candidate, const std::vector<EmbeddedResource>& resources)
{
    for (const auto& resource : resources)
    {
        const juce::String fileName (resource.fileName);
        if (! fileName.contains (candidate) || ! isTrueTypeFile (fileName))
            continue;
        if (resource.data != nullptr && resource.size > 0)
            return juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
    }
    return nullptr;
}
} // namespace

// Bold goes straight to loadFirstMatch so that the house face cannot take its place.
TypefaceCache::TypefaceCache()
    : displayTypeface (loadEmbeddedTypeface ("HankenGrotesk")),
      bodyTypeface (loadEmbeddedTypeface ("Inter")),
      boldDisplayTypeface (loadFirstMatch (boldTypeface, embeddedResources()))
{
    core::DiagnosticLog::instance().log ("%s", "typeface cache BUILD (must stay rare - see kelm_Typography)");
}

// Pairs each named resource with its original file name by the shared index i, because matching is
// done on original file names. Only pointers and sizes are stored.
std::vector<EmbeddedResource> embeddedResources()
{
    std::vector<EmbeddedResource> resources;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        resources.push_back ({ BinaryData::originalFilenames[i], data, size });
    }
    return resources;
}

juce::Typeface::Ptr loadEmbeddedTypeface (const char* name)
{
    return loadEmbeddedTypeface (name, embeddedResources());
}

juce::Typeface::Ptr loadEmbeddedTypeface (const char* name, const std::vector<EmbeddedResource>& resources)
{
    // The house face is tried before the requested name, so it wins whenever it is embedded.
    for (const char* candidate : { houseTypeface, name })
        if (auto typeface = loadFirstMatch (candidate, resources))
            return typeface;
    return nullptr;
}

juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    return FontOptions().withTypeface (typeface).withHeight (height).toFont();
}

juce::Font displayFont (float height)
{
    // A SharedResourcePointer builds the cache when no other holder exists and deletes it when the
    // last holder goes. Without a handle from acquireTypefaces, each call could rebuild it.
    const juce::SharedResourcePointer<TypefaceCache> cache;
    return makeFont (cache->displayTypeface, height);
}

// A bold style flag would make JUCE look the family up among the installed fonts; the
// embedded bold face is drawn as it is.
juce::Font boldDisplayFont (float height)
{
    const juce::SharedResourcePointer<TypefaceCache> cache;
    return makeFont (cache->boldDisplayTypeface, height);
}

juce::Font bodyFont (float height)
{
    const juce::SharedResourcePointer<TypefaceCache> cache;
    return makeFont (cache->bodyTypeface, height);
}

// The shared_ptr lets many owners share one reference to the cache.
std::shared_ptr<juce::SharedResourcePointer<TypefaceCache>> acquireTypefaces()
{
    return std::make_shared<juce::SharedResourcePointer<TypefaceCache>>();
}
} // namespace kelm::gui

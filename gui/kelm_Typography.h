#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelm::gui
{
/** The typefaces compiled into the plug-in, loaded once per process and shared by every
    editor. Building it parses font files, which must never happen per paint: the editor shells
    and the processors that have shown an editor hold it, and each build is logged. */
class TypefaceCache
{
public:
    TypefaceCache();

    juce::Typeface::Ptr displayTypeface;
    juce::Typeface::Ptr bodyTypeface;
    juce::Typeface::Ptr boldDisplayTypeface;
};

/** One entry of an embedded resource table. */
struct EmbeddedResource
{
    const char* fileName;
    const void* data;
    int size;
};

/** The plug-in's own embedded resources, in the order they were compiled in. */
std::vector<EmbeddedResource> embeddedResources();

/** The house face if it is embedded, else the first ".ttf" resource whose file name contains
    `name`; null if neither is there. */
juce::Typeface::Ptr loadEmbeddedTypeface (const char* name);
juce::Typeface::Ptr loadEmbeddedTypeface (const char* name, const std::vector<EmbeddedResource>& resources);

/** A font of the typeface at the height; the default sans-serif face when the typeface is null. */
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height);

/** Fonts of the shared cache: headings, captions and buttons, the editor's title, and values,
    labels and lists. */
juce::Font displayFont (float height);
juce::Font boldDisplayFont (float height);
juce::Font bodyFont (float height);

/** A handle that keeps the shared cache alive for as long as it is held. */
std::shared_ptr<juce::SharedResourcePointer<TypefaceCache>> acquireTypefaces();
} // namespace kelm::gui

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelm::gui
{
/** What the toolkit needs of JUCE 8's juce::FontOptions, for JUCE 7: a typeface (or none, for
    the default sans-serif face) and a height, turned into a juce::Font. */
class FontOptions
{
public:
    FontOptions withTypeface (juce::Typeface::Ptr newTypeface) const;
    FontOptions withHeight (float newHeight) const;

    juce::Font toFont() const;

private:
    juce::Typeface::Ptr typeface;
    float height = 14.0f;
};
} // namespace kelm::gui

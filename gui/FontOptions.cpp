/*
 * Describes a font as an immutable value: each with method returns a changed copy, and toFont
 * builds a juce::Font from the typeface at the height, or the default face when no typeface is
 * set.
 */
#include "FontOptions.h"

namespace kelm::gui
{
FontOptions FontOptions::withTypeface (juce::Typeface::Ptr newTypeface) const
{
    auto options = *this;
    options.typeface = std::move (newTypeface);
    return options;
}

FontOptions FontOptions::withHeight (float newHeight) const
{
    auto options = *this;
    options.height = newHeight;
    return options;
}

juce::Font FontOptions::toFont() const
{
    if (typeface == nullptr)
        return juce::Font (height);

    juce::Font font (typeface);
    font.setHeight (height);
    return font;
}
} // namespace kelm::gui

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kelm::test
{
/** A software renderer that also notes every glyph it draws and the typeface it draws it in. */
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct DrawnGlyph
    {
        juce::Typeface::Ptr typeface;
        juce::juce_wchar character;
    };

    explicit GlyphRecorder (const juce::Image& target);

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override;

    const std::vector<DrawnGlyph>& drawnGlyphs() const noexcept { return drawn; }

private:
    std::vector<DrawnGlyph> drawn;
};
} // namespace kelm::test

#include "GlyphRecorder.h"

namespace kelm::test
{
GlyphRecorder::GlyphRecorder (const juce::Image& target)
    : juce::LowLevelGraphicsSoftwareRenderer (target)
{
}

// JUCE's FreeType faces number their glyphs by the character they draw.
void GlyphRecorder::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    drawn.push_back ({ getFont().getTypefacePtr(), (juce::juce_wchar) glyphNumber });
    juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
}
} // namespace kelm::test

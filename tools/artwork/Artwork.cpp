#include "Artwork.h"

#include <cmath>

namespace kelm::artwork
{
namespace
{
    // Around the accent 0xff4a3fc9: lighter above, deeper below, so the small emblem still
    // averages out to the accent.
    const juce::Colour crescentTop (0xff6a5fe3);
    const juce::Colour crescentBottom (0xff3a2fae);
    const juce::Colour textColour (0xff2f3542);

    void fillCrescent (juce::Graphics& g, const juce::Path& crescent)
    {
        const auto bounds = crescent.getBounds();
        g.setGradientFill (juce::ColourGradient (crescentTop, bounds.getTopLeft(),
                                                 crescentBottom, bounds.getBottomRight(), false));
        g.fillPath (crescent);
    }

    juce::Path textOutline (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline;
    }
} // namespace

juce::Path createCrescent()
{
    // The unit disc minus a slightly smaller disc moved towards the upper right. The cut disc
    // reaches past the unit circle, so the horns end in points.
    constexpr float cutRadius = 0.86f;
    constexpr float cutDistance = 0.46f;
    const auto cutDirection = juce::degreesToRadians (45.0f); // clockwise from 12 o'clock
    const juce::Point<float> centre;
    const auto cutCentre = centre.getPointOnCircumference (cutDistance, cutDirection);

    // The circles cross at `along` on the line between the centres and `across` either side.
    const auto along = (cutDistance * cutDistance + 1.0f - cutRadius * cutRadius) / (2.0f * cutDistance);
    const auto across = std::sqrt (1.0f - along * along);
    const auto outerHalfAngle = std::atan2 (across, along);
    const auto innerHalfAngle = std::atan2 (across, along - cutDistance);

    juce::Path crescent;
    crescent.addCentredArc (centre.x, centre.y, 1.0f, 1.0f, 0.0f,
                            cutDirection + outerHalfAngle,
                            cutDirection + juce::MathConstants<float>::twoPi - outerHalfAngle, true);
    crescent.addCentredArc (cutCentre.x, cutCentre.y, cutRadius, cutRadius, 0.0f,
                            cutDirection - innerHalfAngle,
                            cutDirection - juce::MathConstants<float>::twoPi + innerHalfAngle);
    crescent.closeSubPath();
    return crescent;
}

juce::Image drawMoonEmblem()
{
    constexpr int size = 1024;
    constexpr float margin = 48.0f;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    auto crescent = createCrescent();
    const auto area = juce::Rectangle<float> ((float) size, (float) size).reduced (margin);
    crescent.applyTransform (crescent.getTransformToScaleToFit (area, true));
    fillCrescent (g, crescent);
    return image;
}

juce::Image drawWordmark (const juce::Font& heavyFont, const juce::Font& lighterFont)
{
    constexpr int width = 1609, height = 288;
    constexpr float margin = 24.0f;
    // Proportions of the cap height, which all other measures follow.
    constexpr float markHeight = 1.4f, markGap = 0.5f, wordGap = 0.7f, tracking = 0.08f;

    // KELM has no round letters, so its outline spans exactly the cap height above the baseline.
    auto heavyWord = textOutline (heavyFont.withExtraKerningFactor (tracking), "KELM");
    auto lighterWord = textOutline (lighterFont.withExtraKerningFactor (tracking), "AUDIO");
    const auto capHeight = heavyWord.getBounds().getHeight();

    auto mark = createCrescent();
    const auto markSize = markHeight * capHeight;
    mark.applyTransform (mark.getTransformToScaleToFit (
        juce::Rectangle<float> (markSize, markSize).withCentre ({ markSize / 2.0f, -capHeight / 2.0f }), true));

    const auto heavyLeft = mark.getBounds().getRight() + markGap * capHeight;
    heavyWord.applyTransform (juce::AffineTransform::translation (heavyLeft - heavyWord.getBounds().getX(), 0.0f));
    const auto lighterLeft = heavyWord.getBounds().getRight() + wordGap * capHeight;
    lighterWord.applyTransform (juce::AffineTransform::translation (lighterLeft - lighterWord.getBounds().getX(), 0.0f));

    juce::Path text (heavyWord);
    text.addPath (lighterWord);
    const auto content = mark.getBounds().getUnion (text.getBounds());
    const auto area = juce::Rectangle<float> ((float) width, (float) height).reduced (margin);
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (content, area);
    mark.applyTransform (fit);
    text.applyTransform (fit);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    fillCrescent (g, mark);
    g.setColour (textColour);
    g.fillPath (text);
    return image;
}
} // namespace kelm::artwork

/*
 * Shared drawing helpers for the small controls: a rounded stroke style, an arc stroked with it, a
 * theme shadow turned into the blur library's parameters, and the inset pill geometry that
 * controls fill, outline and use for their shadow.
 */
#include "Painting.h"

namespace kelm::gui
{
juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float fromAngle, float toAngle, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, roundedStroke (thickness));
}

melatonin::ShadowParametersInt shadowParameters (const ShadowStyle& style)
{
    return { style.colour, style.radius, style.offset, 0 };
}

PillShape::PillShape (juce::Rectangle<int> bounds)
{
    // Clamped at zero, so a control narrower than two pixels gets an empty face instead of a
    // negative width.
    const auto w = juce::jmax ((float) bounds.getWidth() - 2.0f, 0.0f);
    const auto h = juce::jmax ((float) bounds.getHeight() - 2.0f, 0.0f);
    face = { 1.0f, 1.0f, w, h };
    outline = { 1.5f, 1.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) };
    // Half the face height makes both ends full semicircles; a 24-pixel-high control gets a face
    // 22 high and a radius of 11.
    radius = h * 0.5f;
}

juce::Path PillShape::path() const
{
    juce::Path pill;
    pill.addRoundedRectangle (face, radius);
    return pill;
}

void PillShape::fill (juce::Graphics& g, juce::Colour colour) const
{
    g.setColour (colour);
    g.fillPath (path());
}

void PillShape::drawOutline (juce::Graphics& g, juce::Colour colour, float thickness) const
{
    g.setColour (colour);
    g.drawRoundedRectangle (outline, radius, thickness);
}
} // namespace kelm::gui

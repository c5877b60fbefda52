/*
 * Paints small vector icons for buttons from a shared theme: undo and redo arcs with an arrowhead,
 * a question mark for help and a gear for settings. Every icon is centred in a square two pixels
 * smaller than the shorter side. Help and settings also get a round backplate whose fill shows the
 * pressed state and whose outline shows hover. The glyph colour is muted when the button is
 * disabled and brighter while it is hovered.
 */
#include "IconButton.h"

#include "Painting.h"
#include "kelm_Typography.h"

#include <cmath>

namespace kelm::gui
{
IconButton::IconButton (const juce::String& name, Icon iconToDraw, const Theme* themeToUse)
    : juce::Button (name), icon (iconToDraw), theme (themeToUse)
{
}

IconButton::~IconButton() = default;

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Example: a 28 × 28 button draws in a 26-pixel square at (1, 1); a 22 × 20 button draws in an
    // 18-pixel square at (2, 1).
    const auto d = juce::jmin (w, h) - 2.0f;
    const auto x0 = (w - d) / 2.0f;
    const auto y0 = (h - d) / 2.0f;

    if (icon == Icon::help || icon == Icon::settings)
    {
        g.setColour (shouldDrawButtonAsDown ? theme->accentSoft : theme->controlFill);
        g.fillEllipse (x0, y0, d, d);
        // Shrunk by one pixel and offset by half a pixel, so the 1-pixel stroke stays inside the
        // square.
        const auto outline = juce::jmax (d - 1.0f, 0.0f);
        g.setColour (shouldDrawButtonAsHighlighted ? theme->textSecondary : theme->controlOutline);
        g.drawEllipse (x0 + 0.5f, y0 + 0.5f, outline, outline, 1.0f);
    }

    if (! isEnabled())
        g.setColour (theme->textMuted);
    else
        g.setColour (shouldDrawButtonAsHighlighted ? theme->textPrimary : theme->textSecondary);

    const auto cx = x0 + d / 2.0f;
    const auto cy = y0 + d / 2.0f;
    const auto radius = 0.26f * d;

    switch (icon)
    {
        case Icon::undo:
            paintArrow (g, cx, cy, radius, 1.0f);
            break;
        case Icon::redo:
            paintArrow (g, cx, cy, radius, -1.0f);
            break;
        case Icon::help:
            // The question mark scales with the square but never drops below 11.
            g.setFont (displayFont (juce::jmax (0.55f * d, 11.0f)));
            g.drawText ("?", juce::Rectangle<float> (x0, y0, d, d), juce::Justification::centred, false);
            break;
        case Icon::settings:
            paintGear (g, cx, cy, radius);
            break;
    }
}

void IconButton::paintArrow (juce::Graphics& g, float cx, float cy, float radius, float direction) const
{
    // A direction of −1 negates the angles, mirroring both the arc and its arrowhead for redo.
    const auto start = 0.6f * direction;
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, start, 4.8694687f * direction, true);
    g.strokePath (arc, roundedStroke (1.6f));

    // JUCE arc angles run clockwise from twelve o'clock, so sin gives the x offset and −cos the y
    // offset of the arc's start, where the head is placed.
    const auto px = cx + std::sin (start) * radius;
    const auto py = cy - std::cos (start) * radius;
    juce::Path head;
    head.addTriangle (px - 2.6f, py - 1.2f, px + 2.6f, py - 1.2f, px, py + 3.0f);
    g.fillPath (head);
}

void IconButton::paintGear (juce::Graphics& g, float cx, float cy, float radius) const
{
    constexpr float toothSize = 2.6f;
    juce::Path gear;
    gear.addEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);
    for (int i = 0; i < 6; ++i)
    {
        // Six teeth 60° apart, each a small circle centred toothSize beyond the ring.
        const auto angle = (float) i * juce::MathConstants<float>::pi / 3.0f;
        const auto tx = cx + std::sin (angle) * (radius + toothSize);
        const auto ty = cy - std::cos (angle) * (radius + toothSize);
        gear.addEllipse (tx - toothSize / 2.0f, ty - toothSize / 2.0f, toothSize, toothSize);
    }
    g.strokePath (gear, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    // A filled hub the size of a tooth marks the centre.
    g.fillEllipse (cx - toothSize / 2.0f, cy - toothSize / 2.0f, toothSize, toothSize);
}
} // namespace kelm::gui

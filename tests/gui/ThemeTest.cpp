/*
 * Checks makeTheme, which derives a Theme from one accent colour, and the defaults of a plain
 * Theme. The accent is kept exactly, while the derived colours and shadow styles come out at fixed
 * ARGB values. A default Theme is transparent, and both kinds of theme share the same corner radii
 * and arc width.
 */
#include "gui/Theme.h"

#include <gtest/gtest.h>

namespace
{
using kelm::gui::makeTheme;

TEST (Theme, AccentIsKeptAndItsSoftFormHasAlpha4C)
{
    const auto theme = makeTheme (juce::Colour (0xff4a3fc9));
    EXPECT_EQ (theme.accent.getARGB(), 0xff4a3fc9u);
    // The soft accent keeps the accent's RGB but takes alpha 0x4c, even when the accent itself is
    // translucent, as the 0x80 case shows.
    EXPECT_EQ (theme.accentSoft.getARGB(), 0x4c4a3fc9u);

    const auto translucent = makeTheme (juce::Colour (0x804a3fc9));
    EXPECT_EQ (translucent.accent.getARGB(), 0x804a3fc9u);
    EXPECT_EQ (translucent.accentSoft.getARGB(), 0x4c4a3fc9u);
}

TEST (Theme, ShadowsAndScrimAreTheBaseColoursAtTheirAlphas)
{
    const auto theme = makeTheme (juce::Colour (0xff4a3fc9));
    struct Case
    {
        const char* what;
        kelm::gui::ShadowStyle style;
        juce::uint32 colour;
        int radius;
        juce::Point<int> offset;
    };
    // All four shadows share one RGB base and differ only in alpha, blur radius and downward
    // offset.
    for (const auto& c : { Case { "knob soft", theme.knobShadowSoft, 0x521c2334, 14, { 0, 6 } },
                           Case { "knob tight", theme.knobShadowTight, 0x2e1c2334, 4, { 0, 2 } },
                           Case { "control", theme.controlShadow, 0x291c2334, 6, { 0, 2 } },
                           Case { "overlay", theme.overlayShadow, 0x401c2334, 24, { 0, 10 } } })
    {
        EXPECT_EQ (c.style.colour.getARGB(), c.colour) << c.what;
        EXPECT_EQ (c.style.radius, c.radius) << c.what;
        EXPECT_EQ (c.style.offset, c.offset) << c.what;
    }
    // The scrim uses its own base at alpha 0x8c.
    EXPECT_EQ (theme.overlay.getARGB(), 0x8c9ab4d6u);
}

TEST (Theme, ADefaultThemeIsTransparentWithTheStandardMetrics)
{
    const kelm::gui::Theme theme;
    EXPECT_TRUE (theme.controlFill.isTransparent());
    EXPECT_TRUE (theme.controlShadow.colour.isTransparent());
    // A default Theme's control shadow radius of 8 differs from the 6 that makeTheme sets.
    EXPECT_EQ (theme.controlShadow.radius, 8);
    EXPECT_EQ (theme.controlShadow.offset, juce::Point<int> (0, 2));
    EXPECT_EQ (theme.radiusSmall, 6.0f);
    EXPECT_EQ (theme.radiusMedium, 10.0f);
    EXPECT_EQ (theme.radiusLarge, 14.0f);
    EXPECT_EQ (theme.arcWidth, 4.0f);

    const auto made = makeTheme (juce::Colours::red);
    // The metrics do not depend on the accent, so makeTheme leaves them at the defaults.
    EXPECT_EQ (made.radiusLarge, theme.radiusLarge);
}
} // namespace

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelm::gui
{
/** One drop shadow: colour, blur radius and offset, in logical pixels. */
struct ShadowStyle
{
    juce::Colour colour;
    int radius = 8;
    juce::Point<int> offset { 0, 2 };
};

/** The colours, metrics and shadows every widget draws with. A plain value: each widget keeps
    its own copy, so it never depends on the lifetime of the editor's theme. */
struct Theme
{
    juce::Colour windowBackground;
    juce::Colour barBackground;
    juce::Colour surface;
    juce::Colour edge;
    juce::Colour panelFill;
    juce::Colour curveFillBottom;
    juce::Colour curveFillTop;
    juce::Colour curveLine;
    juce::Colour gridLine;
    juce::Colour controlFill;
    juce::Colour controlOutline;
    juce::Colour textPrimary;
    juce::Colour textSecondary;
    juce::Colour textMuted;
    juce::Colour knobBodyTop;
    juce::Colour knobBodyBottom;
    juce::Colour knobRim;
    juce::Colour arcIdle;
    juce::Colour pointerDot;
    juce::Colour arcTrack;
    juce::Colour activeFill;
    juce::Colour accent;
    juce::Colour accentSoft;
    juce::Colour textOnActive;
    juce::Colour meterLow;
    juce::Colour meterMid;
    juce::Colour meterHot;
    juce::Colour meterClip;
    juce::Colour shadowBase;
    juce::Colour overlay;

    float radiusSmall = 6.0f;
    float radiusMedium = 10.0f;
    float radiusLarge = 14.0f;
    float arcWidth = 4.0f;

    ShadowStyle knobShadowSoft;
    ShadowStyle knobShadowTight;
    ShadowStyle controlShadow;
    ShadowStyle overlayShadow;
};

/** The plug-in family's light theme around one accent colour, which is kept as given. */
Theme makeTheme (juce::Colour accent);
} // namespace kelm::gui

/*
 * Builds the light theme: fixed blue-grey surfaces, slate text, a dark knob body and warm meter
 * colours around the caller's accent.
 */
#include "Theme.h"

namespace kelm::gui
{
Theme makeTheme (juce::Colour accent)
{
    Theme theme;
    theme.windowBackground = juce::Colour (0xff9ab4d6);
    theme.barBackground = juce::Colour (0xffa0b8d9);
    theme.surface = juce::Colour (0xffa9bfdd);
    theme.edge = juce::Colour (0xff7e97bc);
    theme.panelFill = juce::Colour (0xffc9d3e8);
    theme.curveFillBottom = juce::Colour (0xff7b8fc5);
    theme.curveFillTop = juce::Colour (0xff8496ca);
    theme.curveLine = juce::Colour (0xffffffff);
    theme.gridLine = juce::Colour (0xffb4c1dc);
    theme.controlFill = juce::Colour (0xfff2f5fa);
    theme.controlOutline = juce::Colour (0xffc2cce0);
    theme.textPrimary = juce::Colour (0xff2f3542);
    theme.textSecondary = juce::Colour (0xff44506b);
    theme.textMuted = juce::Colour (0xff6f7d9c);
    theme.knobBodyTop = juce::Colour (0xff4a4a55);
    theme.knobBodyBottom = juce::Colour (0xff3a3a43);
    theme.knobRim = juce::Colour (0xff2a2a32);
    theme.arcIdle = juce::Colour (0xffe9edf5);
    theme.pointerDot = juce::Colour (0xfffafbfd);
    theme.arcTrack = juce::Colour (0xff8fa6c9);
    theme.activeFill = juce::Colour (0xff3c3c46);
    theme.accent = accent;
    // withAlpha replaces the accent's alpha, so the soft accent is at 30% opacity whatever opacity
    // the accent came in with.
    theme.accentSoft = accent.withAlpha (0.30f);
    theme.textOnActive = juce::Colours::white;
    theme.meterLow = juce::Colour (0xff58a98a);
    theme.meterMid = juce::Colour (0xffd9b15c);
    theme.meterHot = juce::Colour (0xffd08150);
    theme.meterClip = juce::Colour (0xffd25c55);
    theme.shadowBase = juce::Colour (0xff1c2334);
    // Derived from the window background, so this must come after that colour is set.
    theme.overlay = theme.windowBackground.withAlpha (0.55f);

    // All four shadows share shadowBase and differ in opacity, radius and downward offset. The
    // overlay shadow reaches 24 + 10 = 34 pixels past its shape, so its host needs that much room.
    theme.knobShadowSoft = { theme.shadowBase.withAlpha (0.32f), 14, { 0, 6 } };
    theme.knobShadowTight = { theme.shadowBase.withAlpha (0.18f), 4, { 0, 2 } };
    theme.controlShadow = { theme.shadowBase.withAlpha (0.16f), 6, { 0, 2 } };
    theme.overlayShadow = { theme.shadowBase.withAlpha (0.25f), 24, { 0, 10 } };
    return theme;
}
} // namespace kelm::gui

/*
 * Adapts JUCE's stock controls to a theme. The constructor maps theme colours onto JUCE colour IDs
 * for labels, text buttons, editors, popup menus, scroll bars and sliders. The overrides draw text
 * buttons and toggles as pills whose radius is half their height, size fonts from control height
 * with caps, and draw a plain track-and-value arc for rotary sliders. Two free helpers draw the
 * grouping panel and a curve with a gradient filled below it.
 */
#include "LookAndFeel.h"

#include "Painting.h"
#include "kelm_Typography.h"

namespace kelm::gui
{
LookAndFeel::LookAndFeel (const Theme& themeToUse)
    : theme (themeToUse)
{
    setColour (juce::Label::textColourId, theme.textSecondary);
    setColour (juce::TextButton::buttonColourId, theme.controlFill);
    setColour (juce::TextButton::buttonOnColourId, theme.accentSoft);
    setColour (juce::TextButton::textColourOffId, theme.textPrimary);
    setColour (juce::TextButton::textColourOnId, theme.textPrimary);
    setColour (juce::TextEditor::backgroundColourId, theme.controlFill);
    setColour (juce::TextEditor::textColourId, theme.textPrimary);
    setColour (juce::TextEditor::outlineColourId, theme.controlOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, theme.accent);
    setColour (juce::TextEditor::highlightColourId, theme.accentSoft);
    // The dark scheme's white selected text is unreadable on the light selection.
    setColour (juce::TextEditor::highlightedTextColourId, theme.textPrimary);
    setColour (juce::CaretComponent::caretColourId, theme.textPrimary);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, theme.controlFill);
    setColour (juce::PopupMenu::textColourId, theme.textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.accentSoft);
    setColour (juce::ScrollBar::thumbColourId, theme.edge);
    setColour (juce::Slider::textBoxTextColourId, theme.textPrimary);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Insetting the face by 0.5 puts the 1-pixel outline on pixel centres. A radius of half the
    // height gives round ends, so a 30-pixel button gets a radius of 14.5.
    const auto w = juce::jmax ((float) button.getWidth() - 1.0f, 0.0f);
    const auto h = juce::jmax ((float) button.getHeight() - 1.0f, 0.0f);
    const juce::Rectangle<float> face (0.5f, 0.5f, w, h);
    const auto radius = h * 0.5f;

    // A toggled-on button gets a solid active fill with no outline, whatever its hover or press
    // state.
    if (button.getToggleState())
    {
        g.setColour (theme.activeFill);
        g.fillRoundedRectangle (face, radius);
        return;
    }

    auto fill = theme.controlFill;
    // A pressed state takes precedence over hover.
    if (shouldDrawButtonAsDown)
        fill = theme.accentSoft;
    else if (shouldDrawButtonAsHighlighted)
        fill = theme.controlFill.darker (0.04f);

    g.setColour (fill);
    g.fillRoundedRectangle (face, radius);
    g.setColour (theme.controlOutline);
    g.drawRoundedRectangle (face, radius, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 58% of the button height, capped at 14. A 20-pixel button gets 11.6 and a
    // 30-pixel one gets 14.
    return displayFont (juce::jmin ((float) buttonHeight * 0.58f, 14.0f));
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // This uses the same font function JUCE calls for layout, so drawn text matches the measured
    // text.
    g.setFont (getTextButtonFont (button, button.getHeight()));

    if (button.getToggleState())
        g.setColour (theme.textOnActive);
    else
        g.setColour (button.isEnabled() ? theme.textPrimary : theme.textMuted);

    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                    bool shouldDrawButtonAsHighlighted, bool)
{
    const PillShape pill (button.getLocalBounds());
    const auto on = button.getToggleState();

    if (on)
    {
        g.setColour (theme.activeFill);
        g.fillRoundedRectangle (pill.face, pill.radius);
    }
    else
    {
        g.setColour (theme.controlFill);
        g.fillRoundedRectangle (pill.face, pill.radius);
        // Only the off state has an outline, which turns brighter while the toggle is hovered.
        pill.drawOutline (g, shouldDrawButtonAsHighlighted ? theme.textSecondary : theme.controlOutline, 1.2f);
    }

    g.setColour (on ? theme.textOnActive : theme.textPrimary);
    // The text is 55% of the pill's face height, capped at 13.
    g.setFont (displayFont (juce::jmin (pill.face.getHeight() * 0.55f, 13.0f)));
    g.drawText (button.getButtonText(), pill.face, juce::Justification::centred, true);
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Keeps the label's own font height but swaps in the body typeface.
    return bodyFont (label.getFont().getHeight());
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    // Leaves a 6-pixel margin on each side and 4 more inside the radius. A 60 x 60 box gives a
    // 20-pixel radius centred 30 px in, with at least 1.
    const auto w = (float) juce::jmax (width - 12, 0);
    const auto h = (float) juce::jmax (height - 12, 0);
    const auto cx = (float) x + 6.0f + w * 0.5f;
    const auto cy = (float) y + 6.0f + h * 0.5f;
    const auto radius = juce::jmax (juce::jmin (w, h) * 0.5f - 4.0f, 1.0f);
    // sliderPos runs 0..1 and maps linearly between the start and end angles.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (theme.arcTrack);
    strokeArc (g, cx, cy, radius, rotaryStartAngle, rotaryEndAngle, theme.arcWidth);
    g.setColour (theme.accent);
    strokeArc (g, cx, cy, radius, rotaryStartAngle, angle, theme.arcWidth);
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const Theme& theme)
{
    g.setColour (theme.panelFill);
    g.fillRoundedRectangle (area, theme.radiusLarge);
    g.setColour (theme.edge);
    // Insetting by 0.5 and shrinking by 1 keeps the 1-pixel stroke inside `area`.
    g.drawRoundedRectangle ({ area.getX() + 0.5f, area.getY() + 0.5f,
                              juce::jmax (area.getWidth() - 1.0f, 0.0f), juce::jmax (area.getHeight() - 1.0f, 0.0f) },
                            theme.radiusLarge, 1.0f);
}

void drawFilledCurve (juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> area, const Theme& theme)
{
    // An empty curve draws nothing, neither fill nor line.
    if (curve.isEmpty())
        return;

    auto fill = curve;
    // Closing through the bottom-right and then the bottom-left corner turns a curve drawn left to
    // right into the region beneath it.
    fill.lineTo (area.getRight(), area.getBottom());
    fill.lineTo (area.getX(), area.getBottom());
    fill.closeSubPath();
    g.setGradientFill ({ theme.curveFillTop, area.getCentreX(), area.getY(),
                         theme.curveFillBottom, area.getCentreX(), area.getBottom(), false });
    g.fillPath (fill);

    g.setColour (theme.curveLine);
    // The line is stroked on the original open curve, over the fill, so the closing edges get no
    // line.
    g.strokePath (curve, roundedStroke (1.8f));
}
} // namespace kelm::gui

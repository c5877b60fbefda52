#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelm::gui
{
/** Gives JUCE's standard controls inside an editor the theme's colours, pill shapes and fonts.
    The editor installs one for all its children. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LookAndFeel (const Theme& theme);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Font getLabelFont (juce::Label& label) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    Theme theme;
};

/** The rounded panel that groups controls. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, const Theme& theme);

/** A curve with the area below it down to the bottom of `area` filled with the theme's gradient. */
void drawFilledCurve (juce::Graphics& g, const juce::Path& curve, juce::Rectangle<float> area, const Theme& theme);
} // namespace kelm::gui

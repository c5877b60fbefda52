/*
 * Checks the colours and fonts that the custom look-and-feel gives stock JUCE widgets: some tests
 * snapshot a widget drawn with it, others read its colour table or label font. A further test
 * draws the free helpers drawPanel and drawFilledCurve onto plain ARGB images and reads pixels
 * back.
 */
#include "gui/LookAndFeel.h"
#include "gui/kelm_Typography.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelm::gui;

class LookAndFeelTest : public testing::Test
{
protected:
    const Theme theme = makeTheme (juce::Colour (0xff4a3fc9));
    LookAndFeel lookAndFeel { theme };

    juce::Colour pixelOf (juce::Component& component, int x, int y)
    {
        // Attaches the look-and-feel only for the snapshot and detaches it before returning, so
        // the widget keeps no reference to the fixture's look-and-feel.
        component.setLookAndFeel (&lookAndFeel);
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
        component.setLookAndFeel (nullptr);
        return image.getPixelAt (x, y);
    }
};

TEST_F (LookAndFeelTest, TextButtonFacesFollowToggleAndMouseState)
{
    struct Case
    {
        const char* what;
        bool on;
        juce::Button::ButtonState state;
        juce::uint32 face;
    };
    // Faces are given as raw ARGB. The hovered face is the resting face 4 % darker: 0xf2·0.96 ≈
    // 0xe8, 0xf5·0.96 ≈ 0xeb, 0xfa·0.96 = 0xf0.
    for (const auto& c : { Case { "at rest", false, juce::Button::buttonNormal, 0xfff2f5fa },
                           Case { "hovered is 4 % darker", false, juce::Button::buttonOver, 0xffe8ebf0 },
                           Case { "on, whatever the mouse does", true, juce::Button::buttonDown, 0xff3c3c46 } })
    {
        juce::TextButton button;
        button.setBounds (0, 0, 80, 24);
        button.setToggleState (c.on, juce::dontSendNotification);
        // The on case is pressed as well, to show that the toggle state outweighs the mouse state.
        button.setState (c.state);
        EXPECT_EQ (pixelOf (button, 40, 12).getARGB(), c.face) << c.what;
    }
}

TEST_F (LookAndFeelTest, ToggleButtonIsAPillSwitch)
{
    juce::ToggleButton toggle;
    toggle.setBounds (0, 0, 80, 20);
    // (40, 3) sits just inside the top edge at mid width, where the pill's fill shows; the corner
    // pixel lies outside the rounding.
    EXPECT_EQ (pixelOf (toggle, 40, 3).getARGB(), theme.controlFill.getARGB());
    EXPECT_TRUE (pixelOf (toggle, 0, 0).isTransparent()) << "rounded corners";

    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (pixelOf (toggle, 40, 3).getARGB(), theme.activeFill.getARGB());
}

TEST_F (LookAndFeelTest, LabelsKeepTheirHeightInTheBodyFace)
{
    juce::Label label;
    // A bold 17-point font must come back at the same height but in the body face.
    label.setFont (juce::Font (17.0f, juce::Font::bold));
    const auto font = lookAndFeel.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    EXPECT_EQ (font.getTypefacePtr()->getName(), bodyFont (17.0f).getTypefacePtr()->getName());
}

TEST_F (LookAndFeelTest, StandardControlsTakeTheThemeColours)
{
    struct Case
    {
        int id;
        juce::Colour colour;
    };
    for (const auto& c : { Case { juce::Label::textColourId, theme.textSecondary },
                           Case { juce::TextEditor::focusedOutlineColourId, theme.accent },
                           Case { juce::TextEditor::highlightColourId, theme.accentSoft },
                           Case { juce::TextEditor::highlightedTextColourId, theme.textPrimary },
                           Case { juce::ListBox::backgroundColourId, juce::Colours::transparentBlack },
                           Case { juce::PopupMenu::highlightedBackgroundColourId, theme.accentSoft },
                           Case { juce::ScrollBar::thumbColourId, theme.edge } })
        EXPECT_EQ (lookAndFeel.findColour (c.id), c.colour) << std::hex << c.id;
}

TEST (Drawing, PanelAndFilledCurveUseTheThemeColours)
{
    const auto theme = makeTheme (juce::Colour (0xff4a3fc9));
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        drawPanel (g, { 0.0f, 0.0f, 100.0f, 60.0f }, theme);
    }
    EXPECT_EQ (image.getPixelAt (50, 30), theme.panelFill);
    EXPECT_EQ (image.getPixelAt (50, 0), theme.edge);

    juce::Image curveImage (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (curveImage);
        juce::Path flat;
        // The half-pixel y centres the line on row 20, which the test then reads as the line
        // colour.
        flat.startNewSubPath (0.0f, 20.5f);
        flat.lineTo (100.0f, 20.5f);
        drawFilledCurve (g, flat, { 0.0f, 0.0f, 100.0f, 60.0f }, theme);
        // An empty path must leave the earlier drawing untouched.
        drawFilledCurve (g, juce::Path(), { 0.0f, 0.0f, 100.0f, 60.0f }, theme);
    }
    EXPECT_TRUE (curveImage.getPixelAt (50, 10).isTransparent()) << "nothing above the curve";
    EXPECT_EQ (curveImage.getPixelAt (50, 20), theme.curveLine);
    EXPECT_EQ (curveImage.getPixelAt (50, 59).getARGB(), theme.curveFillBottom.getARGB());
}
} // namespace

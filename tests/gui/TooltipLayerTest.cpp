/*
 * Tests TooltipLayer, a component laid over an editor root that shows a tooltip box for a control
 * after a hover delay. requestTooltip starts or switches a request, hideSoon schedules a hide and
 * toggleInstant skips the delay. timerCallback, called directly here, settles whatever is pending.
 * The box is sized from the text width and placed against the control in the root's coordinates.
 */
#include "gui/TooltipLayer.h"
#include "gui/kelm_Typography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using kelm::gui::TooltipLayer;

/** An editor root of 400 x 300 with the layer on top and controls placed where a case needs
    them. The layer's timer is driven by calling its callback, never by waiting. */
class TooltipLayerTest : public testing::Test
{
protected:
    TooltipLayerTest()
    {
        root.setBounds (0, 0, 400, 300);
        // addChildComponent adds the layer hidden, so it stays invisible until a request is shown.
        root.addChildComponent (layer);
    }

    juce::Component& addControl (juce::Rectangle<int> bounds, juce::Component* parent = nullptr)
    {
        // The fixture owns every control, so clearing the vector destroys them while the layer may
        // still hold a request for one.
        controls.push_back (std::make_unique<juce::Component>());
        auto& control = *controls.back();
        control.setBounds (bounds);
        (parent != nullptr ? *parent : root).addAndMakeVisible (control);
        return control;
    }

    /** Requests the tooltip and lets the show delay run out. */
    void showFor (juce::Component& control, const juce::String& text)
    {
        layer.requestTooltip (control, text);
        layer.timerCallback();
    }

    const kelm::gui::Theme theme = kelm::gui::makeTheme (juce::Colour (0xff4a3fc9));
    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> controls;
    TooltipLayer layer { theme };
};

/** Holds the left mouse button down, as JUCE records it while a real button is pressed. */
struct ScopedButtonDown
{
    // saved is initialised before the constructor body runs, so it captures the modifiers from
    // before the left-button flag is added, and the destructor restores exactly those.
    ScopedButtonDown() { juce::ModifierKeys::currentModifiers = saved.withFlags (juce::ModifierKeys::leftButtonModifier); }
    ~ScopedButtonDown() { juce::ModifierKeys::currentModifiers = saved; }
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
};

int textWidth (const juce::String& text)
{
    // Measures the way the tests expect the layer to: the body font at 11.5, rounded up to whole
    // pixels.
    return (int) std::ceil (kelm::gui::bodyFont (11.5f).getStringWidthFloat (text));
}

juce::String wordsOfWidthAbove (int pixels)
{
    // Appends a word with its trailing space until the measured width exceeds pixels, then trims
    // the final space.
    juce::String text;
    while (textWidth (text) <= pixels)
        text << juce::String::fromUTF8 ("Verzögerung ");
    return text.trimEnd();
}

TEST_F (TooltipLayerTest, BoxFitsShortTextAndWrapsLongTextAt240Pixels)
{
    struct Case
    {
        const char* what;
        juce::String text;
        int height;
    };
    auto& control = addControl ({ 180, 100, 40, 20 });
    // The expected box width is the text width plus 8, capped at 240, plus 28, so a 100 px text
    // gives 136. The heights are 48 for one line and for two, then 14 more for each further line.
    for (const auto& c : { Case { "one line", "Mix: Dry/Wet 0-100 %", 48 },
                           Case { "two lines", wordsOfWidthAbove (240), 48 },
                           Case { "three lines", wordsOfWidthAbove (480), 62 },
                           Case { "four lines", wordsOfWidthAbove (720), 76 } })
    {
        showFor (control, c.text);
        const auto width = textWidth (c.text) + 8;
        EXPECT_EQ (layer.getHeight(), c.height) << c.what;
        EXPECT_EQ (layer.getWidth(), juce::jmin (width, 240) + 28) << c.what;
        EXPECT_EQ (layer.getShownText(), c.text) << c.what;
    }
}

TEST_F (TooltipLayerTest, BoxSitsBelowTheControlOrAboveItAndKeepsClearOfTheEdges)
{
    auto& panel = addControl ({ 100, 50, 200, 100 });
    struct Case
    {
        const char* what;
        juce::Component& control;
        int x, y; // -1: centred under the control
    };
    // Every case shows the same one-line text in a 48 px box. The box is centred on the control
    // with its top 4 px below the control's bottom, so 120 + 4 = 124. Inside the panel at (100,
    // 50) the control ends at 80 in root coordinates, giving 84. Near the bottom the box moves
    // above: 270 - 4 - 48 = 218. Horizontally it is kept 2 px inside the root's edges.
    for (const auto& c : { Case { "centred below", addControl ({ 180, 100, 40, 20 }), -1, 124 },
                           Case { "inside a panel, in the root's coordinates", addControl ({ 10, 10, 40, 20 }, &panel), -1, 84 },
                           Case { "above near the bottom", addControl ({ 180, 270, 40, 20 }), -1, 218 },
                           Case { "left edge", addControl ({ 0, 100, 20, 20 }), 2, 124 },
                           Case { "right edge", addControl ({ 380, 100, 20, 20 }), -2, 124 } })
    {
        showFor (c.control, "Mix: Dry/Wet 0-100 %");
        const auto w = layer.getWidth();
        const auto area = root.getLocalArea (&c.control, c.control.getLocalBounds());
        // -1 marks a centred box and -2 a box against the right edge.
        const auto expectedX = c.x == -1 ? area.getCentreX() - w / 2 : c.x == -2 ? 400 - w - 2 : c.x;
        EXPECT_EQ (layer.getPosition(), juce::Point<int> (expectedX, c.y)) << c.what;
        EXPECT_TRUE (layer.isVisible()) << c.what;
    }
}

TEST_F (TooltipLayerTest, ShowsAfterTheHoverDelayAndSwitchesAtOnceWhileVisible)
{
    auto& first = addControl ({ 20, 100, 40, 20 });
    auto& second = addControl ({ 300, 100, 40, 20 });

    // A first request arms a 350 ms timer and shows nothing until the callback runs.
    layer.requestTooltip (first, "Feedback");
    EXPECT_FALSE (layer.isVisible());
    EXPECT_TRUE (layer.isTimerRunning());
    EXPECT_EQ (layer.getTimerInterval(), 350);
    layer.timerCallback();
    EXPECT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.getShownText(), "Feedback");

    const auto firstX = layer.getX();
    // While the box is visible, another request switches the text and position at once and stops
    // the timer.
    layer.requestTooltip (second, "Mix");
    EXPECT_EQ (layer.getShownText(), "Mix");
    EXPECT_GT (layer.getX(), firstX);
    EXPECT_FALSE (layer.isTimerRunning());
}

TEST_F (TooltipLayerTest, HidesAfter120MsUnlessANewRequestComes)
{
    auto& control = addControl ({ 20, 100, 40, 20 });

    layer.requestTooltip (control, "Feedback");
    // If hideSoon comes before the show delay has run out, the callback hides instead of showing.
    layer.hideSoon();
    layer.timerCallback();
    EXPECT_FALSE (layer.isVisible()) << "left before the hover delay ran out";

    showFor (control, "Feedback");
    // Once the box is shown, hideSoon arms a 120 ms timer and keeps it up until the timer fires. A
    // new request in that time stops the timer and takes over the box.
    layer.hideSoon();
    EXPECT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.getTimerInterval(), 120);
    layer.requestTooltip (control, "Ton");
    EXPECT_FALSE (layer.isTimerRunning()) << "the new request cancels the hide";
    EXPECT_EQ (layer.getShownText(), "Ton");

    layer.hideSoon();
    layer.timerCallback();
    EXPECT_FALSE (layer.isVisible());
}

TEST_F (TooltipLayerTest, WaitsWhileAMouseButtonIsDown)
{
    auto& control = addControl ({ 20, 100, 40, 20 });
    layer.requestTooltip (control, "Feedback");
    {
        const ScopedButtonDown held;
        // While the left button is held, each callback keeps the box hidden and re-arms the timer
        // at 200 ms. The first callback after the release shows it.
        for (int i = 0; i < 3; ++i)
        {
            layer.timerCallback();
            EXPECT_FALSE (layer.isVisible());
            EXPECT_EQ (layer.getTimerInterval(), 200);
        }
    }
    layer.timerCallback();
    EXPECT_TRUE (layer.isVisible());
}

TEST_F (TooltipLayerTest, InstantModeShowsAtOnceAndHidesWhenTurnedOff)
{
    auto& control = addControl ({ 20, 100, 40, 20 });
    // Instant mode shows on request without a timer. Turning it off hides the box and stops the
    // pending hide, and later requests wait for the hover delay again.
    layer.toggleInstant();
    layer.requestTooltip (control, "Feedback");
    EXPECT_TRUE (layer.isVisible());

    layer.hideSoon();
    layer.toggleInstant();
    EXPECT_FALSE (layer.isVisible());
    EXPECT_FALSE (layer.isTimerRunning());

    layer.requestTooltip (control, "Feedback");
    EXPECT_FALSE (layer.isVisible()) << "back to the hover delay";
}

TEST_F (TooltipLayerTest, AControlDeletedDuringTheDelayShowsNothing)
{
    auto& control = addControl ({ 20, 100, 40, 20 });
    layer.requestTooltip (control, "Feedback");
    // Destroys the control between the request and the callback, after which the callback must
    // show nothing.
    controls.clear();
    layer.timerCallback();
    EXPECT_FALSE (layer.isVisible());
}
} // namespace

/*
 * Checks how a value chip, bound to a parameter in the fixture's state, turns mouse and keyboard
 * input into parameter changes. A vertical drag changes the value. A click released inside the
 * chip opens a text field as its first child, where Return applies the typed text and Escape
 * discards it. A double-click resets the value to its default. Helpers build 64 × 20 chips, find
 * the open field, type into it and sample rendered pixels. A second fixture puts the chip in a
 * desktop window, so JUCE's own hit testing decides which component each click reaches.
 */
#include "hosting/MessageLoop.h"
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "WindowMouse.h"
#include "gui/LookAndFeel.h"
#include "gui/ValueChip.h"
#include "gui/kelm_Typography.h"

namespace
{
using kelm::gui::ValueChip;
using kelm::hosting::serveMessages;
using namespace std::chrono_literals;
using kelm::test::setValue;
using kelm::test::SyntheticMouse;
using kelm::test::valueOf;

class ValueChipTest : public kelm::test::WidgetFixture
{
protected:
    // Held as a member so that what it acquires lives as long as each test's chips.
    const std::shared_ptr<juce::SharedResourcePointer<kelm::gui::TypefaceCache>> typefaces = kelm::gui::acquireTypefaces();

    std::unique_ptr<ValueChip> chipFor (const juce::String& id, const juce::String& tooltip = {})
    {
        auto chip = std::make_unique<ValueChip> (state, id, theme, tooltip);
        // Every coordinate in these tests assumes this size: (32, 10) is the centre and y = 1 lies
        // on the outline.
        chip->setBounds (0, 0, 64, 20);
        return chip;
    }

    static juce::TextEditor* editorOf (ValueChip& chip)
    {
        // No children means no field is open; the cast also gives null if child 0 is not a text
        // editor.
        return chip.getNumChildComponents() == 0 ? nullptr
                                                 : dynamic_cast<juce::TextEditor*> (chip.getChildComponent (0));
    }

    /** Clicks the chip, types into the field it opens and presses the key. */
    static void typeInto (ValueChip& chip, const juce::String& text, int keyCode)
    {
        SyntheticMouse (chip).click ({ 32.0f, 10.0f });
        auto* editor = editorOf (chip);
        ASSERT_NE (editor, nullptr);
        editor->setText (text, true);
        editor->keyPressed (juce::KeyPress (keyCode));
        // Lets the messages the key press queued run, so the caller sees the field closed and the
        // value applied.
        serveMessages();
    }

    static juce::Colour pixelOf (ValueChip& chip, int x, int y)
    {
        // At scale 1, pixel (x, y) of the image is point (x, y) of the chip.
        return chip.createComponentSnapshot (chip.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }

    // The value the mix parameter starts at, and the one a reset must restore.
    const float mixDefault = 25.0f;
};

// Over a range of 0 to 100, 110 px up gives 110 / 220 × 100 = 50, and with Shift 220 px up gives
// 220 / 900 × 100 ≈ 24.4.
TEST_F (ValueChipTest, ADragOf220PixelsCoversTheRangeAnd900WithShift)
{
    auto chip = chipFor ("mix");

    struct Case
    {
        const char* what;
        juce::ModifierKeys held;
        float upwards;
        float expected;
    };
    for (const auto& c : { Case { "220 px up from the minimum reach the maximum", {}, 220.0f, 100.0f },
                           Case { "half of it, half the range", {}, 110.0f, 50.0f },
                           Case { "with Shift 220 px move 220/900 of the range", juce::ModifierKeys::shiftModifier, 220.0f, 24.4f },
                           Case { "with Shift 900 px cover it", juce::ModifierKeys::shiftModifier, 900.0f, 100.0f } })
    {
        // Each case starts from the minimum, so the expected value is the distance moved.
        setValue (state.parameters, "mix", 0.0f);
        SyntheticMouse mouse (*chip);
        mouse.drag ({ 32.0f, 10.0f }, { 32.0f, 10.0f - c.upwards }, c.held);
        EXPECT_NEAR (valueOf (state.parameters, "mix"), c.expected, 0.051f) << c.what;
        EXPECT_EQ (editorOf (*chip), nullptr) << c.what << ": a drag opens no text field";
    }

    SyntheticMouse mouse (*chip);
    mouse.drag ({ 32.0f, 10.0f }, { 32.0f, 10.0f + 300.0f });
    // 300 px down from 0 would go below the range, so the value stays at 0.
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), 0.0f) << "dragging down lowers, clamped at the minimum";
}

TEST_F (ValueChipTest, AMoveOfThreePixelsIsStillAClick)
{
    auto chip = chipFor ("mix");
    SyntheticMouse mouse (*chip);
    // Three pixels stay under the drag threshold, so this press and release counts as a click.
    mouse.drag ({ 30.0f, 10.0f }, { 30.0f, 7.0f });
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault);
    EXPECT_NE (editorOf (*chip), nullptr) << "released inside: the text field opens";
}

TEST_F (ValueChipTest, AClickReleasedOutsideOpensNothing)
{
    auto chip = chipFor ("mix");
    SyntheticMouse mouse (*chip);
    // The chip is 64 px wide, so the release at x = 65 falls outside it.
    mouse.drag ({ 62.0f, 10.0f }, { 65.0f, 10.0f });
    EXPECT_EQ (editorOf (*chip), nullptr);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault);
}

TEST_F (ValueChipTest, ADragOpensOneUndoTransaction)
{
    auto chip = chipFor ("mix");
    const auto transactionsBefore = state.undoManager.getUndoDescriptions().size();

    SyntheticMouse mouse (*chip);
    // One press, two moves and one release must make a single undo step, not one step per move.
    mouse.press ({ 32.0f, 10.0f });
    mouse.dragTo ({ 32.0f, -100.0f });
    mouse.dragTo ({ 32.0f, -150.0f });
    mouse.release ({ 32.0f, -150.0f });
    state.parameters.copyState(); // the tree takes the new value into its undo history
    // Starting from 25, a drag of 250 px up reaches the top of the range.
    ASSERT_GT (valueOf (state.parameters, "mix"), 90.0f);
    EXPECT_EQ (state.undoManager.getUndoDescriptions().size(), transactionsBefore + 1);

    // Undo must return to the value from before the press, not to some value reached midway
    // through the drag.
    ASSERT_TRUE (state.undoManager.undo());
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault);
}

TEST_F (ValueChipTest, TheOutlineTurnsAccentWhileDragging)
{
    auto chip = chipFor ("mix");
    EXPECT_EQ (pixelOf (*chip, 32, 1), theme.controlOutline);

    SyntheticMouse mouse (*chip);
    mouse.press ({ 32.0f, 10.0f });
    // A 10 px move is past the click threshold, so the chip is in its dragging state here.
    mouse.dragTo ({ 32.0f, 0.0f });
    EXPECT_EQ (pixelOf (*chip, 32, 1), theme.accent);

    mouse.release ({ 32.0f, 0.0f });
    EXPECT_EQ (pixelOf (*chip, 32, 1), theme.controlOutline);
}

TEST_F (ValueChipTest, AClickOpensAFieldWithTheValueText)
{
    auto chip = chipFor ("time");
    SyntheticMouse (*chip).click ({ 32.0f, 10.0f });

    auto* editor = editorOf (*chip);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), state.getParameter ("time").getCurrentValueAsText());
    // The field is inset by 2 px on each side: 64 − 4 = 60 wide and 20 − 4 = 16 high.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (2, 2, 60, 16));
}

TEST_F (ValueChipTest, TheFieldShowsItsTextInTheThemeColour)
{
    kelm::gui::LookAndFeel lookAndFeel (theme);
    auto chip = chipFor ("time");
    chip->setLookAndFeel (&lookAndFeel);
    SyntheticMouse (*chip).click ({ 32.0f, 10.0f });
    ASSERT_NE (editorOf (*chip), nullptr);

    // Light text on the light field would be unreadable: some of the field's pixels must be dark.
    const auto field = editorOf (*chip)->getBounds();
    const auto image = chip->createComponentSnapshot (field, true, 1.0f);
    int darkPixels = 0;
    // Counts the field's pixels with brightness below 0.5.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            darkPixels += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    // Cleared before the local look-and-feel is destroyed at the end of the test, so the chip
    // keeps no pointer to it.
    chip->setLookAndFeel (nullptr);
    EXPECT_GT (darkPixels, 10);
}

TEST_F (ValueChipTest, ReturnAppliesTheTypedValueClampedToTheRange)
{
    auto chip = chipFor ("time");

    struct Case
    {
        const char* text;
        float expected;
    };
    // The time range is 1 to 2000, so 9999 is clamped to 2000 and −40 to 1, while 42.5 keeps its
    // fraction.
    for (const auto& c : { Case { "500", 500.0f }, Case { "9999", 2000.0f }, Case { "-40", 1.0f }, Case { "42.5", 42.5f } })
    {
        typeInto (*chip, c.text, juce::KeyPress::returnKey);
        EXPECT_NEAR (valueOf (state.parameters, "time"), c.expected, 0.01f) << c.text;
        EXPECT_EQ (editorOf (*chip), nullptr) << c.text << ": the field closes";
    }
}

TEST_F (ValueChipTest, EscapeAndEmptyTextChangeNothing)
{
    auto chip = chipFor ("time");
    const auto before = valueOf (state.parameters, "time");

    typeInto (*chip, "800", juce::KeyPress::escapeKey);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "time"), before);
    EXPECT_EQ (editorOf (*chip), nullptr);

    // Empty text with Return is treated like Escape: the value stays and the field closes.
    typeInto (*chip, "", juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "time"), before);
    EXPECT_EQ (editorOf (*chip), nullptr);
}

TEST_F (ValueChipTest, ADoubleClickOnTheBorderResetsToTheDefault)
{
    auto chip = chipFor ("mix");
    setValue (state.parameters, "mix", 80.0f);

    // At y = 1 the second click lands on the outline, above the field rectangle (2, 2, 60, 16)
    // that the first click opened.
    SyntheticMouse (*chip).doubleClick ({ 32.0f, 1.0f });
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault);

    // Once queued messages have run, the field that closes must not apply the "80 %" it was opened
    // with.
    serveMessages();
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault)
        << "the field the first click opened does not type the old value back";
}

/** The chip in a window of its own, so that JUCE decides which component each click reaches:
    the chip, or the text field that its first click opened. */
class ValueChipInWindowTest : public ValueChipTest
{
protected:
    ValueChipInWindowTest()
    {
        window.setLookAndFeel (&lookAndFeel);
        // The window and the 66 × 22 chip inside it are placed on the desktop, so clicks pass
        // through JUCE's hit testing; serving messages first lets the window appear before its
        // centre is taken.
        window.setBounds (100, 100, 200, 100);
        chip->setBounds (60, 40, 66, 22);
        window.addAndMakeVisible (*chip);
        window.addToDesktop (0);
        window.setVisible (true);
        serveMessages();
        centre = mouse.centreOf (*chip);
    }

    ~ValueChipInWindowTest() override
    {
        // The window leaves the desktop and drops its look-and-feel before the members are
        // destroyed.
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    void doubleClick (juce::Point<float> at)
    {
        // Two clicks with no wait between them fall within the double-click interval.
        mouse.click (at);
        mouse.click (at);
    }

    kelm::gui::LookAndFeel lookAndFeel { theme };
    juce::Component window;
    // Initialised after the base fixture, so chipFor can already use its state and theme.
    std::unique_ptr<ValueChip> chip = chipFor ("mix");
    kelm::test::WindowMouse mouse { window };
    juce::Point<float> centre;
};

TEST_F (ValueChipInWindowTest, ADoubleClickOnTheCentreResetsAndASingleClickStillOpensTyping)
{
    setValue (state.parameters, "mix", 80.0f);
    mouse.click (centre);
    ASSERT_NE (editorOf (*chip), nullptr) << "a single click opens the field";
    ASSERT_EQ (editorOf (*chip)->getText(), "80 %");

    // This click reaches the field, not the chip, yet the chip must still treat it as the second
    // half of a double-click.
    mouse.click (centre); // the double-click's second click, on the field the first one opened
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault);
    serveMessages();
    EXPECT_EQ (editorOf (*chip), nullptr) << "the field is gone";
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mixDefault) << "and typed nothing back";

    // In a field the user has clicked into, a double-click stays the field's own: it selects.
    setValue (state.parameters, "mix", 80.0f);
    // Waiting 600 ms between clicks keeps each click single: the first opens the field, the second
    // places the caret in it, and only then does the double-click go to the field.
    serveMessages (600ms);
    mouse.click (centre);
    serveMessages (600ms);
    mouse.click (centre);
    serveMessages (600ms);
    doubleClick (centre);
    EXPECT_NE (editorOf (*chip), nullptr);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), 80.0f);
}

TEST_F (ValueChipTest, FollowsChangesFromElsewhereAndPublishesItsTooltip)
{
    auto chip = chipFor ("mix", "Mischung");
    // A tooltip given at construction is published as the component property "kelmTooltip".
    EXPECT_EQ (chip->getProperties()["kelmTooltip"].toString(), "Mischung");

    // The value is changed after the chip is built, so the field's text shows that the chip
    // follows outside changes.
    setValue (state.parameters, "mix", 70.0f);
    SyntheticMouse (*chip).click ({ 32.0f, 10.0f });
    ASSERT_NE (editorOf (*chip), nullptr);
    EXPECT_EQ (editorOf (*chip)->getText(), "70 %");

    EXPECT_FALSE (chipFor ("mix")->getProperties().contains ("kelmTooltip")) << "no tooltip, no property";
}

TEST_F (ValueChipTest, AMissingParameterGivesADisabledPillWithoutText)
{
    // The state has no "delta" parameter, so the chip is disabled.
    auto chip = chipFor ("delta", "Delta");
    EXPECT_FALSE (chip->isEnabled());

    const auto image = chip->createComponentSnapshot (chip->getLocalBounds(), true, 1.0f);
    // The inner rectangle from x = 10 to 54 and y = 3 to 17 holds only the fill colour, so no text
    // is drawn there.
    for (int y = 3; y < 17; ++y)
        for (int x = 10; x < 54; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), theme.controlFill) << "only the pill's face at " << x << ", " << y;

    SyntheticMouse mouse (*chip);
    // Neither a drag nor a click on the disabled chip opens a field.
    mouse.drag ({ 32.0f, 10.0f }, { 32.0f, -200.0f });
    mouse.click ({ 32.0f, 10.0f });
    EXPECT_EQ (editorOf (*chip), nullptr);
}
} // namespace

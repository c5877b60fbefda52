/*
 * Exercises the fixture's plugin state through three controls: Toggle, a switch bound to a
 * parameter by id; RoundToggle, a round button with a power or delta icon; and SectionLabel, a
 * caption flanked by rules. Tests drive them with triggerClick, synthetic mouse events and key
 * presses. serveMessages pumps the message loop so queued clicks land. The checks read back
 * parameter values, the undo history, component properties and rendered pixels.
 */
#include "hosting/MessageLoop.h"
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"
#include "gui/kelm_Typography.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;
using kelm::hosting::serveMessages;

using ToggleTest = WidgetFixture;

juce::Image snapshotOf (juce::Component& component, float scale)
{
    // Renders the component's bounds at the given scale, so a 28 px toggle at scale 10 becomes a
    // 280 px image.
    return component.createComponentSnapshot (component.getLocalBounds(), false, scale);
}

TEST_F (ToggleTest, BoundToggleSwitchesItsParameterAsOneUndoStep)
{
    Toggle toggle (state, "pingpong", "ping-pong", "Ping-Pong: Echos wechseln zwischen links und rechts");
    EXPECT_FALSE (toggle.getToggleState());

    // An earlier edit leaves its transaction open; the click must not join it.
    setValue (state.parameters, "mix", 60.0f);
    state.parameters.copyState(); // the tree takes the new value into its undo history
    const auto transactionsBefore = state.undoManager.getUndoDescriptions().size();

    // triggerClick posts its click as a message, so serveMessages must run before the state is
    // read.
    toggle.triggerClick();
    serveMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (valueOf (state.parameters, "pingpong"), 1.0f);

    // The state is flushed again so the click is recorded. The count must grow by exactly one,
    // which shows the click opened its own transaction instead of joining the mix edit's.
    state.parameters.copyState();
    EXPECT_EQ (state.undoManager.getUndoDescriptions().size(), transactionsBefore + 1);
    // Undo reverts only that transaction, so pingpong returns to 0 while mix keeps 60, and the
    // switch follows the parameter rather than its own click state.
    ASSERT_TRUE (state.undoManager.undo());
    EXPECT_EQ (valueOf (state.parameters, "pingpong"), 0.0f);
    EXPECT_EQ (valueOf (state.parameters, "mix"), 60.0f) << "the earlier edit stays";
    EXPECT_FALSE (toggle.getToggleState()) << "the switch follows the parameter";
}

TEST_F (ToggleTest, ToggleWithoutItsParameterIsAnEnabledUnboundSwitch)
{
    const auto before = normalisedValues (processor);
    // "nope" names no parameter, so the toggle still flips its own state but must leave every
    // normalised parameter value unchanged.
    Toggle toggle (state, "nope", "ping-pong", {});
    EXPECT_TRUE (toggle.isEnabled());

    toggle.triggerClick();
    serveMessages();
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (normalisedValues (processor), before);
}

TEST_F (ToggleTest, TogglesPublishOnlyATooltipTheyHave)
{
    Toggle toggle (state, "pingpong", "ping-pong", "Ping-Pong");
    RoundToggle roundToggle (state, "bypass", RoundToggle::Power, theme, "bypass");
    Toggle silentToggle (state, "pingpong", "ping-pong", {});
    RoundToggle silentRoundToggle (state, "bypass", RoundToggle::Power, theme, {});

    // Tooltips are stored in the component's property set under "kelmTooltip", and an empty text
    // leaves the key absent.
    EXPECT_EQ (toggle.getProperties()["kelmTooltip"].toString(), "Ping-Pong");
    EXPECT_EQ (roundToggle.getProperties()["kelmTooltip"].toString(), "bypass");
    EXPECT_FALSE (silentToggle.getProperties().contains ("kelmTooltip"));
    EXPECT_FALSE (silentRoundToggle.getProperties().contains ("kelmTooltip"));
}

TEST_F (ToggleTest, RoundToggleFlipsOnlyOnAReleaseInside)
{
    RoundToggle toggle (state, "bypass", RoundToggle::Power, theme, {});
    toggle.setBounds (0, 0, 28, 28);
    SyntheticMouse mouse (toggle);

    // The bounds end before 28, so 28 on either axis, -0.5 and (40, 40) all lie outside. A press
    // at the centre followed by a release at any of them must leave bypass at 0.
    for (const auto outside : { juce::Point<float> (28.0f, 14.0f), { 14.0f, 28.0f }, { -0.5f, 14.0f }, { 40.0f, 40.0f } })
    {
        mouse.press ({ 14.0f, 14.0f });
        mouse.dragTo (outside);
        mouse.release (outside);
        EXPECT_EQ (valueOf (state.parameters, "bypass"), 0.0f) << outside.toString();
    }

    // (27.5, 27.5) and (0, 0) lie outside the drawn disc but inside the bounds, and both flip the
    // parameter, so the hit area is the whole rectangle rather than the circle.
    mouse.click ({ 27.5f, 27.5f });
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 1.0f);
    mouse.click ({ 0.0f, 0.0f });
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 0.0f) << "a second click flips it back";
}

TEST_F (ToggleTest, RoundToggleWithoutItsParameterIsDisabled)
{
    const auto before = normalisedValues (processor);
    RoundToggle toggle (state, "delta", RoundToggle::Delta, theme, {});
    toggle.setBounds (0, 0, 28, 28);
    EXPECT_FALSE (toggle.isEnabled());

    // A disabled toggle ignores the click, so all normalised values stay as they were.
    SyntheticMouse (toggle).click ({ 14.0f, 14.0f });
    EXPECT_EQ (normalisedValues (processor), before);
}

TEST_F (ToggleTest, AFocusedRoundToggleSwitchesOnSpaceAndReturn)
{
    RoundToggle toggle (state, "bypass", RoundToggle::Power, theme, {});
    EXPECT_TRUE (toggle.getWantsKeyboardFocus()) << "Tab reaches it";
    EXPECT_FALSE (toggle.getMouseClickGrabsKeyboardFocus()) << "a click leaves the keyboard where it was";

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool taken;
        float bypass;
    };
    // The cases share one toggle and run in order. Space turns bypass on, Return turns it off
    // again, and a letter or Shift-Space is refused and leaves it at 0.
    for (const auto& c : { Case { "Space", juce::KeyPress (juce::KeyPress::spaceKey), true, 1.0f },
                           Case { "Return", juce::KeyPress (juce::KeyPress::returnKey), true, 0.0f },
                           Case { "a letter", juce::KeyPress ('b'), false, 0.0f },
                           Case { "Shift-Space", juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' '), false, 0.0f } })
    {
        EXPECT_EQ (toggle.keyPressed (c.key), c.taken) << c.what;
        EXPECT_EQ (valueOf (state.parameters, "bypass"), c.bypass) << c.what;
    }

    // Without its parameter, a RoundToggle takes no focus and refuses Space.
    RoundToggle unbound (state, "delta", RoundToggle::Delta, theme, {});
    EXPECT_FALSE (unbound.getWantsKeyboardFocus());
    EXPECT_FALSE (unbound.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
}

// A 28 x 28 toggle drawn ten times larger: its disc (1, 1, 26, 26) spans 10 to 270, the icon
// box (inset 7.8, side 10.4) 88 to 192, the outline of an unlit disc is 12 wide around 15.
TEST_F (ToggleTest, RoundToggleDrawsItsDiscAndIconFromTheParameter)
{
    struct Probe
    {
        juce::Point<int> at;
        bool onIcon;
    };
    const std::vector<Probe> powerSymbol { { { 140, 75 }, true },   // the stem, above the ring
                                           { { 140, 125 }, true },  // its foot, just above the centre
                                           { { 140, 192 }, true },  // the ring at six o'clock
                                           { { 88, 140 }, true },   // and at nine
                                           { { 155, 91 }, false },  // the gap beside the stem
                                           { { 140, 160 }, false } };
    const std::vector<Probe> deltaSymbol { { { 140, 90 }, true },   // apex
                                           { { 90, 190 }, true },   // bottom left
                                           { { 190, 190 }, true },  // bottom right
                                           { { 140, 192 }, true },  // base
                                           { { 140, 160 }, false }, // an outline, not filled
                                           { { 140, 75 }, false } };

    struct Case
    {
        RoundToggle::Icon icon;
        bool on;
        juce::Colour disc, rim, symbol;
    };
    for (const auto& c : { Case { RoundToggle::Power, false, theme.controlFill, theme.controlOutline, theme.textSecondary },
                           Case { RoundToggle::Power, true, theme.textPrimary, theme.textPrimary, theme.textOnActive },
                           Case { RoundToggle::Delta, false, theme.controlFill, theme.controlOutline, theme.textSecondary },
                           Case { RoundToggle::Delta, true, theme.accent, theme.accent, theme.textOnActive } })
    {
        // The value is set before each fresh toggle is built, so every snapshot shows the state
        // read for that value.
        setValue (state.parameters, "bypass", c.on ? 1.0f : 0.0f);
        RoundToggle toggle (state, "bypass", c.icon, theme, {});
        toggle.setBounds (0, 0, 28, 28);
        const auto image = snapshotOf (toggle, 10.0f);
        const auto what = juce::String (c.icon == RoundToggle::Power ? "power" : "delta") + (c.on ? " on" : " off");
        // When the disc is lit, disc and rim share one colour, so the probe at 12 px in only
        // checks that the fill reaches close to the disc edge at 10.
        const auto rimInset = c.on ? 12 : 15;

        // Two probes sit inside the disc to the left and right of the icon, and four sit on the
        // rim at three, nine, twelve and six o'clock, all along the centre lines at 140.
        for (const auto& [x, y, colour] : { std::tuple { 25, 140, c.disc }, { 255, 140, c.disc },
                                            { rimInset, 140, c.rim }, { 280 - rimInset, 140, c.rim },
                                            { 140, rimInset, c.rim }, { 140, 280 - rimInset, c.rim } })
            EXPECT_EQ (image.getPixelAt (x, y), colour) << what << " at " << x << ", " << y;

        // Icon probes expect the symbol colour on the strokes and the disc colour in the gaps, so
        // a missing icon and a filled icon both fail.
        for (const auto& probe : c.icon == RoundToggle::Power ? powerSymbol : deltaSymbol)
            EXPECT_EQ (image.getPixelAt (probe.at.x, probe.at.y), probe.onIcon ? c.symbol : c.disc)
                << what << " at " << probe.at.toString();

        // Pixel 5 lies outside the disc, which starts at 10, so only a faint shadow may reach it.
        EXPECT_LT (image.getPixelAt (5, 140).getFloatAlpha(), 0.3f) << what << ": only shadow left of the disc";
        EXPECT_LT (image.getPixelAt (140, 5).getFloatAlpha(), 0.3f) << what << ": and above it";
    }
}

TEST (SectionLabel, RulesLeadTowardsTheCaptionWhereThereIsRoom)
{
    const auto theme = makeTheme (juce::Colour (0xff4a3fc9));
    SectionLabel label ("delay", theme);
    bool clicks = true, childClicks = true;
    // Both flags must come back false so that clicks pass through the label to the controls under
    // it.
    label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "never blocks the controls around it";

    label.setBounds (0, 0, 532, 16);
    auto image = snapshotOf (label, 1.0f);
    // At 532 wide the rule runs from the first to the last column of row 8, is one pixel high and
    // is broken around the centred caption.
    EXPECT_EQ (image.getPixelAt (0, 8), theme.edge);
    EXPECT_EQ (image.getPixelAt (531, 8), theme.edge);
    EXPECT_TRUE (image.getPixelAt (0, 7).isTransparent()) << "a rule one pixel thin";
    EXPECT_TRUE (image.getPixelAt (265, 8) != theme.edge) << "no rule through the caption";

    // Just wide enough for the caption and its air: no stubs of rules beside the text.
    const auto captionWidth = (int) std::ceil (displayFont (12.5f).getStringWidthFloat ("delay")) + 16;
    label.setBounds (0, 0, captionWidth + 12, 16);
    image = snapshotOf (label, 1.0f);
    for (int x = 0; x < image.getWidth(); ++x)
        EXPECT_NE (image.getPixelAt (x, 8), theme.edge) << x;
}
} // namespace

/*
 * Tests PopupSelector, a control over a choice parameter that opens a ListOverlay of its choices
 * on the editor root marked "kelmRoot", or on its own parent when no root is marked. Each plain
 * test builds a Root, adds a selector and opens it with a synthetic click. It then finds the
 * overlay with listOn and clicks on it, which either sets the "sync" parameter or leaves it alone.
 * A closed overlay stays a child of its host until messages are served. The window fixture puts
 * the root on the desktop, so real event routing, modal blocking and focus decide where clicks and
 * keys land.
 */
#include "hosting/MessageLoop.h"
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "WindowMouse.h"
#include "gui/PopupSelector.h"
#include "gui/RoundToggle.h"
#include "gui/Toggle.h"

#include <array>
#include <cstddef>
#include <new>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;
using kelm::hosting::serveMessages;

/** The editor's root component as the selector looks for it: marked with "kelmRoot". */
struct Root : juce::Component
{
    // Only a marked root draws the list to itself. An unmarked Root stands for a plain container,
    // so the list falls back to the selector's parent.
    explicit Root (juce::Rectangle<int> bounds, bool marked = true)
    {
        if (marked)
            getProperties().set ("kelmRoot", true);
        setBounds (bounds);
    }
};

// Returns the first direct child that is a ListOverlay, or nullptr. Grandchildren are not
// searched, so the caller must pass the component the list is expected on.
PopupSelector::ListOverlay* listOn (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* list = dynamic_cast<PopupSelector::ListOverlay*> (child))
            return list;
    return nullptr;
}

// Clicks the selector's centre in its own coordinates, which is how every plain test opens the
// list.
void open (PopupSelector& selector) { SyntheticMouse (selector).click (selector.getLocalBounds().getCentre().toFloat()); }

juce::Colour outlineOf (PopupSelector& selector)
{
    // Samples the second pixel row at the middle of the 96-wide selector's top edge, where the
    // outline is drawn. The tests expect theme.accent there while the list is open and
    // theme.controlOutline once it closes.
    return selector.createComponentSnapshot (selector.getLocalBounds(), false, 1.0f).getPixelAt (48, 1);
}

// Row centres are in list coordinates: rows are 24 high and the first is centred at y 20, so row 5
// sits at y 140. x 60 is the middle of the 120-wide list.
juce::Point<float> rowCentre (int index) { return { 60.0f, 20.0f + 24.0f * (float) index }; }

/** The delay's "sync" selector on a root, with its list opened by a click. */
struct OpenedSelector
{
    // The selector is placed on the root before the click, so the list has a host when it opens.
    // list stays nullptr when nothing opens, which each user checks with ASSERT_NE.
    OpenedSelector (kelm::core::StateManager& state, const Theme& theme)
        : selector (state, "sync", theme, {})
    {
        selector.setBounds (100, 20, 96, 24);
        root.addAndMakeVisible (selector);
        open (selector);
        list = listOn (root);
    }

    Root root { { 0, 0, 600, 500 } };
    PopupSelector selector;
    PopupSelector::ListOverlay* list = nullptr;
};

class PopupSelectorTest : public WidgetFixture
{
protected:
    // Lists closed by a test are deleted by messages; they go before the next test starts.
    void TearDown() override { serveMessages(); }
};

// The delay's 96 x 24 "sync" selector has 13 choices: a list of 120 x 328.
TEST_F (PopupSelectorTest, ListIsPlacedBelowOrAboveAndKeptInsideTheRoot)
{
    // Each case gives the root's bounds, an optional panel between root and selector, whether the
    // root is marked, and the list bounds expected in its host's coordinates.
    struct Case
    {
        const char* what;
        juce::Rectangle<int> root, panel, selector;
        bool rootMarked;
        juce::Rectangle<int> list;
    };
    const juce::Rectangle<int> editor (0, 0, 600, 500), noPanel;
    // The list reaches 12 px past the selector on each side and starts 4 px below it: 100 - 12 =
    // 88 and 20 + 24 + 4 = 48. Above, it starts at 400 - 4 - 328 = 68. At y 200, neither 228 + 328
    // nor 200 - 332 fits, so it goes to the 4-px margin at the top. Near an edge it is pushed in
    // to 4, or to 600 - 4 - 120 = 476. In the panel, the selector sits at 60, 40 on the root,
    // which gives 48, 68. An unmarked root leaves a 300 x 200 panel, where the list fits neither
    // way and lands at 4, 4.
    for (const auto& c : { Case { "below", editor, noPanel, { 100, 20, 96, 24 }, true, { 88, 48, 120, 328 } },
                           Case { "above when there is no room below", editor, noPanel, { 100, 400, 96, 24 }, true, { 88, 68, 120, 328 } },
                           Case { "at the top when it fits neither", editor, noPanel, { 100, 200, 96, 24 }, true, { 88, 4, 120, 328 } },
                           Case { "near the left edge", editor, noPanel, { 14, 20, 96, 24 }, true, { 4, 48, 120, 328 } },
                           Case { "near the right edge", editor, noPanel, { 560, 20, 96, 24 }, true, { 476, 48, 120, 328 } },
                           Case { "a root narrower than the list", { 0, 0, 100, 500 }, noPanel, { 30, 20, 60, 24 }, true, { 4, 48, 120, 328 } },
                           Case { "as wide as a wide selector", editor, noPanel, { 100, 20, 200, 24 }, true, { 88, 48, 224, 328 } },
                           Case { "on the root, not the panel", editor, { 50, 30, 300, 200 }, { 10, 10, 96, 24 }, true, { 48, 68, 120, 328 } },
                           Case { "on the parent without a root", editor, { 50, 30, 300, 200 }, { 10, 10, 96, 24 }, false, { 4, 4, 120, 328 } } })
    {
        Root root (c.root, c.rootMarked);
        juce::Component panel;
        PopupSelector selector (state, "sync", theme, {});
        selector.setBounds (c.selector);
        if (c.panel.isEmpty())
        {
            root.addAndMakeVisible (selector);
        }
        else
        {
            panel.setBounds (c.panel);
            panel.addAndMakeVisible (selector);
            root.addAndMakeVisible (panel);
        }

        open (selector);
        // With an unmarked root the list lands on the panel, the selector's parent, so the search
        // looks there.
        auto* list = listOn (c.rootMarked ? root : panel);
        ASSERT_NE (list, nullptr) << c.what;
        EXPECT_EQ (list->getBounds(), c.list) << c.what;
        EXPECT_TRUE (list->isVisible()) << c.what;
    }
}

TEST_F (PopupSelectorTest, ClickOnARowPicksItAndAnywhereElseChangesNothing)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        float sync;
    };
    // Rows cover x 6 to 113 and y 8 to 319 of the list, and each pair of cases straddles an edge.
    // For example, x 113 picks row 2 at y 60, while x 114 falls in the margin and leaves the value
    // at 3. Row 0 spans y 8 to 31 and row 12 spans y 296 to 319.
    for (const auto& c : { Case { "a row", rowCentre (5), 5.0f },
                           Case { "the first row's top left corner", { 6.0f, 8.0f }, 0.0f },
                           Case { "the last row's bottom", { 60.0f, 319.0f }, 12.0f },
                           Case { "the right end of a row", { 113.0f, 60.0f }, 2.0f },
                           Case { "the left margin", { 5.0f, 60.0f }, 3.0f },
                           Case { "the right margin", { 114.0f, 60.0f }, 3.0f },
                           Case { "above the first row", { 60.0f, 7.0f }, 3.0f },
                           Case { "below the last row", { 60.0f, 320.0f }, 3.0f } })
    {
        // Reset on every pass, so the cases that change nothing can be told from a pick by the
        // starting 3.
        setValue (state.parameters, "sync", 3.0f);
        OpenedSelector opened (state, theme);
        ASSERT_NE (opened.list, nullptr);
        EXPECT_EQ (outlineOf (opened.selector), theme.accent) << "open";

        SyntheticMouse (*opened.list).click (c.at);
        EXPECT_EQ (valueOf (state.parameters, "sync"), c.sync) << c.what;
        EXPECT_EQ (outlineOf (opened.selector), theme.controlOutline) << c.what << ": closed";

        // The closed list is deleted by a posted message, so it remains a child until messages are
        // served.
        serveMessages();
        EXPECT_EQ (listOn (opened.root), nullptr) << c.what << ": deleted";
    }
}

TEST_F (PopupSelectorTest, ListMarksTheChosenAndTheHoveredRow)
{
    setValue (state.parameters, "sync", 3.0f);
    OpenedSelector opened (state, theme);
    auto* list = opened.list;
    ASSERT_NE (list, nullptr);

    SyntheticMouse (*list).move (rowCentre (5));
    const auto image = list->createComponentSnapshot (list->getLocalBounds(), false, 1.0f);
    // Row 3 is centred at y 92 and row 4 at y 116. x 14 is where the chosen row's dot is drawn,
    // while x 10 lies left of it on the row's background.
    EXPECT_EQ (image.getPixelAt (14, 92), theme.activeFill) << "the dot of the chosen row";
    EXPECT_EQ (image.getPixelAt (14, 116), theme.controlFill) << "no dot on the others";
    const auto hovered = image.getPixelAt (10, 140);
    // The hover highlight is accentSoft laid over the fill. A tolerance of 1 per channel allows
    // for rounding in the blend.
    const auto expected = theme.controlFill.overlaidWith (theme.accentSoft);
    EXPECT_NEAR (hovered.getRed(), expected.getRed(), 1) << "the hovered row";
    EXPECT_NEAR (hovered.getGreen(), expected.getGreen(), 1);
    EXPECT_NEAR (hovered.getBlue(), expected.getBlue(), 1);
    EXPECT_EQ (image.getPixelAt (10, 116), theme.controlFill);

    // Changing the parameter while the list is open moves the dot to row 4 without reopening the
    // list.
    setValue (state.parameters, "sync", 4.0f);
    EXPECT_EQ (list->createComponentSnapshot (list->getLocalBounds(), false, 1.0f).getPixelAt (14, 116), theme.activeFill)
        << "an open list follows the parameter";
}

TEST_F (PopupSelectorTest, ListShadowFadesOutBeyondTheListAndGoesWithIt)
{
    OpenedSelector opened (state, theme);
    ASSERT_NE (opened.list, nullptr);
    // The list ends at y 376, so this samples 6 px below it at x 148, the list's middle.
    const auto below = opened.list->getBounds().getBottom() + 6;
    const auto shadeBelow = [&] { return opened.root.createComponentSnapshot (opened.root.getLocalBounds(), false, 1.0f).getPixelAt (148, below); };

    EXPECT_GT (shadeBelow().getAlpha(), 0) << "not cut off at the list's edge";

    SyntheticMouse (*opened.list).click (rowCentre (1));
    EXPECT_EQ (shadeBelow().getAlpha(), 0) << "gone as the list closes";

    serveMessages();
    // Once the closed list is deleted nothing of it stays on the root, including its shadow.
    EXPECT_EQ (opened.root.getNumChildComponents(), 2) << "only the selector and its own shadow are left";
}

TEST_F (PopupSelectorTest, SelectorWithoutAChoiceParameterIsDisabledAndInvisible)
{
    // "nope" names no parameter and "mix" is not a choice parameter. Both must leave the selector
    // disabled, without a tooltip, fully transparent and unable to open a list.
    for (const auto* id : { "nope", "mix" })
    {
        Root root ({ 0, 0, 600, 500 });
        PopupSelector selector (state, id, theme, "Sync");
        selector.setBounds (100, 20, 96, 24);
        root.addAndMakeVisible (selector);

        EXPECT_FALSE (selector.isEnabled()) << id;
        EXPECT_FALSE (selector.getProperties().contains ("kelmTooltip")) << id;
        const auto image = selector.createComponentSnapshot (selector.getLocalBounds(), false, 1.0f);
        // ASSERT stops at the first drawn pixel instead of reporting every one.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_TRUE (image.getPixelAt (x, y).isTransparent()) << id << " draws at " << x << ", " << y;

        open (selector);
        EXPECT_EQ (listOn (root), nullptr) << id;
    }

    // The same call with "sync" shows the opposite: the selector is enabled and carries the
    // tooltip text.
    PopupSelector bound (state, "sync", theme, "Sync");
    EXPECT_TRUE (bound.isEnabled());
    EXPECT_EQ (bound.getProperties()["kelmTooltip"].toString(), "Sync");
}

TEST_F (PopupSelectorTest, ListWaitingForItsDeletionNeverTouchesItsDestroyedSelector)
{
    // The selector lives in storage that is scribbled over once it is gone, so any use of it
    // after its destruction reads garbage pointers.
    alignas (PopupSelector) std::array<std::byte, sizeof (PopupSelector)> storage;
    // Fills the storage with a fixed byte after destruction, so a stale read finds neither zeros
    // nor the old object.
    const auto scribble = [&storage] { storage.fill (std::byte { 0xa5 }); };

    // With closeFirst the list is already closed, with row 2 picked, when the selector dies.
    // Without it the list is still open when its selector vanishes.
    for (const auto closeFirst : { true, false })
    {
        Root root ({ 0, 0, 600, 500 });
        auto* selector = new (storage.data()) PopupSelector (state, "sync", theme, {});
        selector->setBounds (100, 20, 96, 24);
        root.addAndMakeVisible (*selector);
        open (*selector);
        auto* list = listOn (root);
        ASSERT_NE (list, nullptr);

        if (closeFirst)
            SyntheticMouse (*list).click (rowCentre (2));

        // Ends the selector's lifetime by hand, since it was built with placement new. The raw
        // storage itself needs no destructor.
        selector->~PopupSelector();
        scribble();

        // Drives every entry point the list has after the selector is gone: hover, click, focus
        // loss, modal input, hit testing, modal routing and painting.
        SyntheticMouse mouse (*list);
        mouse.move (rowCentre (4));
        mouse.click (rowCentre (4));
        list->focusLost (juce::Component::focusChangedDirectly);
        list->inputAttemptWhenModal();
        EXPECT_EQ (list->indexAt ({ 60, 20 }), -1);
        EXPECT_FALSE (list->canModalEventBeSentToComponent (&root));
        root.createComponentSnapshot (root.getLocalBounds(), false, 1.0f);

        serveMessages();
        EXPECT_EQ (listOn (root), nullptr) << "deleted all the same";
        // A pick after the destruction must be ignored, so the value is 2 from the earlier pick
        // with closeFirst and still 0 without it.
        EXPECT_EQ (valueOf (state.parameters, "sync"), closeFirst ? 2.0f : 0.0f);
        // Puts sync back to 0, because the first pass left it at 2 and the second pass expects 0.
        setValue (state.parameters, "sync", 0.0f);
    }
}

/** The editor in a real window, so that JUCE itself decides which component a click or a key
    reaches, with its modal blocking and focus rules. */
class PopupSelectorInWindowTest : public PopupSelectorTest
{
protected:
    PopupSelectorInWindowTest()
    {
        // In root coordinates the selector sits at 30, 30, so its centre is 78, 42. The
        // neighbour's centre is 218, 41 and the bypass toggle's is 414, 454, which are the points
        // the tests click.
        panel.setBounds (20, 20, 300, 200);
        selector.setBounds (10, 10, 96, 24);
        neighbour.setBounds (150, 10, 96, 22);
        panel.addAndMakeVisible (selector);
        panel.addAndMakeVisible (neighbour);
        bypass.setBounds (400, 440, 28, 28);
        root.addAndMakeVisible (panel);
        root.addAndMakeVisible (bypass);
        // Adding the root to the desktop gives it a peer, which WindowMouse and the Escape key
        // press go through.
        root.addToDesktop (0);
        root.setVisible (true);
        // Starting at 3 makes an unintended pick of any other row show up.
        setValue (state.parameters, "sync", 3.0f);
    }

    void click (juce::Point<float> at) { WindowMouse (root).click (at); }

    PopupSelector::ListOverlay* openList()
    {
        click (selectorCentre);
        return listOn (root);
    }

    Root root { { 0, 0, 600, 500 } };
    juce::Component panel;
    PopupSelector selector { state, "sync", theme, {} };
    Toggle neighbour { state, "pingpong", "ping-pong", {} };
    RoundToggle bypass { state, "bypass", RoundToggle::Power, theme, {} };
    const juce::Point<float> selectorCentre { 78.0f, 42.0f };
};

TEST_F (PopupSelectorInWindowTest, SecondClickOnTheSelectorClosesTheList)
{
    auto* list = openList();
    ASSERT_NE (list, nullptr);
    // Keyboard focus on the list is what lets focus loss and Escape close it.
    EXPECT_TRUE (list->hasKeyboardFocus (false));

    // This second click lands on the selector while the list is modal. It must close the list and
    // not reopen it.
    click (selectorCentre);
    EXPECT_EQ (listOn (root), nullptr) << "closed, not reopened";
    EXPECT_EQ (valueOf (state.parameters, "sync"), 3.0f);
}

TEST_F (PopupSelectorInWindowTest, ClickElsewhereClosesTheListAndReachesWhatItWasAimedAt)
{
    ASSERT_NE (openList(), nullptr);

    // The centre of the bypass toggle: closing the list must not swallow this click.
    click ({ 414.0f, 454.0f });
    EXPECT_EQ (listOn (root), nullptr);
    EXPECT_EQ (valueOf (state.parameters, "sync"), 3.0f);
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 1.0f) << "the round toggle got its click";

    ASSERT_NE (openList(), nullptr);
    click ({ 218.0f, 41.0f });
    EXPECT_EQ (listOn (root), nullptr);
    EXPECT_TRUE (neighbour.getToggleState()) << "a button, which wants the press as well as the release";
    EXPECT_EQ (valueOf (state.parameters, "sync"), 3.0f);
}

TEST_F (PopupSelectorInWindowTest, FocusLossAndEscapeCloseTheList)
{
    ASSERT_NE (openList(), nullptr);
    // Taking focus away closes the list, and its deletion then needs messages served.
    neighbour.grabKeyboardFocus();
    serveMessages();
    EXPECT_EQ (listOn (root), nullptr) << "focus taken away";

    ASSERT_NE (openList(), nullptr);
    // Sent through the peer, so JUCE routes the key to the focused list.
    root.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    serveMessages();
    EXPECT_EQ (listOn (root), nullptr) << "Escape";
    EXPECT_EQ (valueOf (state.parameters, "sync"), 3.0f);
}

TEST_F (PopupSelectorInWindowTest, ClickOnARowPicksIt)
{
    auto* list = openList();
    ASSERT_NE (list, nullptr);
    // rowCentre is in list coordinates and is converted to the root's for the window click.
    click (root.getLocalPoint (list, rowCentre (7)));
    EXPECT_EQ (valueOf (state.parameters, "sync"), 7.0f);
    EXPECT_EQ (listOn (root), nullptr);
}
TEST_F (PopupSelectorInWindowTest, ScreenReadersHearTheShownChoiceAndCanOpenTheList)
{
    // The choice strings of sync, to compare with what the accessibility value reports.
    const auto& choices = dynamic_cast<juce::AudioParameterChoice&> (state.getParameter ("sync")).choices;
    auto* handler = selector.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr) << "the shown choice is its value";
    EXPECT_TRUE (value->isReadOnly()) << "a choice is made in the list";
    for (const auto index : { 3, 7, 0 })
    {
        setValue (state.parameters, "sync", (float) index);
        EXPECT_EQ (value->getCurrentValueAsString(), choices[index]);
    }

    // The first press opens the list. The second closes it, which shows as the outline going back
    // to controlOutline.
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_NE (listOn (root), nullptr) << "pressed, it opens the list";
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (outlineOf (selector), theme.controlOutline) << "and pressed again, closes it";

    // An unbound selector still has a handler, but it reports the ignored role.
    PopupSelector unbound (state, "mix", theme, {});
    panel.addAndMakeVisible (unbound);
    ASSERT_NE (unbound.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (unbound.getAccessibilityHandler()->getRole(), juce::AccessibilityRole::ignored)
        << "a selector that shows nothing says nothing";
}
} // namespace

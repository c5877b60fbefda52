/*
 * Drives the delay editor that the processor creates and checks its layout at two sizes, tooltips,
 * keyboard and screen-reader access, the preset panel, undo, A/B, bypass dimming, tooltip language
 * and remembered size. EditorTest finds parts by type, title or tooltip property.
 * EditorInWindowTest puts the editor on the desktop, sends mouse and keys through the window peer,
 * then serves the message loop so timers and async callbacks run before each check.
 * EditorLevelsTest plays noise blocks through the processor while editors open and close, and the
 * watchdog test holds the message thread with an editor open.
 */
#include "ComponentSearch.h"
#include "DiagnosticsSandbox.h"
#include "ProcessorHarness.h"
#include "ParameterValues.h"
#include "WidgetFixture.h"
#include "WindowMouse.h"
#include "core/FreezeWatchdog.h"
#include "gui/BottomBar.h"
#include "gui/HeaderBar.h"
#include "gui/Knob.h"
#include "gui/LevelMeter.h"
#include "gui/PopupSelector.h"
#include "gui/PresetPanel.h"
#include "gui/RoundToggle.h"
#include "gui/SectionLabel.h"
#include "gui/Toggle.h"
#include "gui/TooltipLayer.h"
#include "gui/ValueChip.h"
#include "hosting/MessageLoop.h"
#include "plugins/delay/editor/Editor.h"
#include "plugins/delay/editor/TapTimelineView.h"

#include <functional>
#include <memory>
#include <thread>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;
using kelm::hosting::serveMessages;
using kelm::hosting::serveMessagesUntil;
using kelm::plugins::kelmdelay::Editor;
using kelm::plugins::kelmdelay::TapTimelineView;
using namespace std::chrono_literals;

std::function<bool (juce::Component&)> titled (const juce::String& title)
{
    // Matches on the component's title, which is also the name a screen reader gets; the
    // comparison is exact, so case and spacing count.
    return [title] (juce::Component& component) { return component.getTitle() == title; };
}

std::function<bool (juce::Component&)> withTooltip (const juce::String& text)
{
    // The tooltip text is stored in a named component property, so a control can be found by the
    // tooltip it would show.
    return [text] (juce::Component& component) { return component.getProperties()["kelmTooltip"].toString() == text; };
}

/** The delay editor as the host gets it from the processor, with its parts found as a user
    would point at them. */
class EditorTest : public WidgetFixture
{
protected:
    // Every test starts with a freshly created editor from the fixture's processor.
    void SetUp() override { openEditor(); }

    void openEditor()
    {
        // createEditorIfNeeded hands over the editor, which owned then keeps; resetting owned
        // destroys it, so a test can open a second editor from the same processor.
        owned.reset (processor.createEditorIfNeeded());
        // Null if the processor gives any editor other than the delay's, which the assertion below
        // turns into a failure.
        editor = dynamic_cast<Editor*> (owned.get());
        ASSERT_NE (editor, nullptr) << "the processor opens the delay's own editor";
    }

    HeaderBar& header() { return the<HeaderBar> (*editor); }
    BottomBar& bottomBar() { return the<BottomBar> (*editor); }
    PresetPanel& presetPanel() { return the<PresetPanel> (*editor); }
    TapTimelineView& timeline() { return the<TapTimelineView> (*editor); }
    // The content area has no title of its own, so it is reached as the timeline's parent.
    juce::Component& content() { return *timeline().getParentComponent(); }
    juce::Component& control (const juce::String& title) { return the<juce::Component> (*editor, titled (title)); }
    juce::Button& headerButton (const juce::String& title) { return the<juce::Button> (header(), titled (title)); }
    // Found as the header's third child rather than by title; dynamic_cast yields null if that
    // child is not a button.
    juce::Button& presetButton() { return *dynamic_cast<juce::Button*> (header().getChildComponent (2)); }
    ValueChip& mixChip() { return the<ValueChip> (bottomBar(), withTooltip ("Mix: Dry/Wet 0-100 %")); }

    // Bound to the fixture's processor, which is built before these members, so the reference
    // stays valid for the whole test.
    kelm::core::PresetManager& presets = processor.getPresetManager();
    std::unique_ptr<juce::AudioProcessorEditor> owned;
    Editor* editor = nullptr;
};

TEST_F (EditorTest, ControlsSitInTheirPlacesAndScaleWithTheWindow)
{
    struct Place
    {
        const char* what;
        juce::Component* component;
        juce::Rectangle<int> inWindow;
    };
    // Bounds in editor coordinates at 100 %, i.e. 640 by 496; at 200 % each is doubled, e.g. the
    // timeline becomes 32, 136, 1064, 400.
    const std::vector<Place> places {
        { "content", &content(), { 0, 56, 640, 396 } },
        { "timeline", &timeline(), { 16, 68, 532, 200 } },
        { "input meter", &control ("in"), { 556, 68, 36, 215 } },
        { "output meter", &control ("out"), { 596, 68, 36, 215 } },
        { "section label", &the<SectionLabel> (*editor), { 16, 278, 532, 16 } },
        { "time knob", &control ("time"), { 40, 296, 96, 140 } },
        { "feedback knob", &control ("feedback"), { 180, 296, 96, 140 } },
        { "tone knob", &control ("tone"), { 320, 296, 96, 140 } },
        { "sync caption", &the<juce::Label> (content(), [] (juce::Label& l) { return l.getText() == "sync"; }), { 440, 296, 96, 15 } },
        { "sync selector", &the<PopupSelector> (*editor), { 440, 412, 96, 24 } },
        { "ping-pong toggle", &the<Toggle> (bottomBar()), { 272, 463, 96, 22 } },
        { "mix chip", &mixChip(), { 542, 463, 66, 22 } },
    };

    for (const auto scale : { 1, 2 })
    {
        // getLocalArea maps each part's own bounds into the editor, so the check holds however
        // deeply the part is nested.
        editor->setSize (640 * scale, 496 * scale);
        for (const auto& place : places)
            EXPECT_EQ (editor->getLocalArea (place.component, place.component->getLocalBounds()), place.inWindow * scale)
                << place.what << " at " << scale * 100 << " %";
    }
}

TEST_F (EditorTest, ControlsCarryTheirTooltips)
{
    struct Tip
    {
        juce::Component* component;
        const char* text;
    };
    for (const auto& tip : { Tip { &control ("time"), "Time: Verzögerungszeit 1-2000 ms (inaktiv bei Sync)" },
                             Tip { &control ("feedback"), "Feedback: Rückkopplung 0-95 %" },
                             Tip { &control ("tone"), "Tone: Lowpass für die Wiederholungen 500 Hz - 20 kHz" },
                             Tip { &the<PopupSelector> (*editor), "Sync: Notenwert zum Host-Tempo (Off = Time-Regler)" },
                             Tip { &the<Toggle> (bottomBar()), "Ping-Pong: Echos wechseln zwischen links und rechts" } })
        EXPECT_EQ (tip.component->getProperties()["kelmTooltip"].toString(), tip.text) << tip.component->getTitle();
}

TEST_F (EditorTest, TimeKnobStaysUsableWhileSynced)
{
    // Sync is moved off its first choice, yet the time knob and its inner control must still take
    // input.
    setValue (state.parameters, "sync", 5.0f);
    auto& knob = control ("time");
    EXPECT_TRUE (knob.isEnabled());
    EXPECT_TRUE (knob.getChildComponent (0)->isEnabled());
}

/** The editor in a real window, driven through the window's peer, so every click reaches what
    JUCE decides it reaches: the shell's listeners, modal lists and menus, focus. */
class EditorInWindowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The base opens the editor first; show needs it.
        EditorTest::SetUp();
        show();
    }

    void TearDown() override
    {
        // Closes any menu a test left open and serves pending messages, so no menu callback runs
        // after the editor is gone.
        juce::PopupMenu::dismissAllActiveMenus();
        serveMessages();
    }

    void show()
    {
        // At the origin, window and editor coordinates agree, which the click helpers and the
        // kept-position check rely on.
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Serving for 50 ms lets the peer appear and paint before the first click.
        serveMessages (50ms);
    }

    WindowMouse mouse() { return WindowMouse (*editor); }
    // Clicks the component's centre in window coordinates, so whatever lies on top at that point
    // receives it.
    void click (const juce::Component& component) { mouse().click (mouse().centreOf (component)); }

    juce::String presetText() { return presetButton().getButtonText(); }

    // The header refreshes on its own timer; the limit is only a safety net.
    bool headerShows (const juce::String& text)
    {
        // Returns false if the text does not appear within 3 s.
        return serveMessagesUntil ([&] { return presetText() == text; }, 3s);
    }

    juce::ListBox& presetList() { return the<juce::ListBox> (presetPanel()); }

    void clickRow (int row)
    {
        auto& list = presetList();
        // Scrolling first puts the row on screen, so its rectangle maps to a visible point in the
        // window.
        list.scrollToEnsureRowIsOnscreen (row);
        // The row's bounds are mapped from the list into editor coordinates before taking the
        // centre.
        mouse().click (editor->getLocalArea (&list, list.getRowPosition (row, true)).toFloat().getCentre());
    }

    void dragKnob (const juce::String& title, float upwards)
    {
        const auto centre = mouse().centreOf (control (title));
        // Window y grows downwards, so subtracting moves the pointer up by the given pixels.
        mouse().drag (centre, centre.translated (0.0f, -upwards));
    }

    void type (const juce::String& text)
    {
        // Each character goes to the peer as its own key press with no modifiers; serving
        // afterwards lets the focused text editor handle them.
        for (auto character : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) character, {}, character));
        serveMessages();
    }
};

TEST_F (EditorInWindowTest, TabReachesEveryControlInVisualOrderAndEachTellsAScreenReaderWhatItIs)
{
    // Two edits and one undo, so that undo and redo are both there to be reached.
    for (const auto mix : { 30.0f, 40.0f })
    {
        // Each edit is its own transaction; copyState records the value inside that transaction,
        // instead of at the tree's next timer.
        state.undoManager.beginNewTransaction();
        setValue (state.parameters, "mix", mix);
        state.parameters.copyState();
    }
    state.undoManager.undo();
    // The header refreshes now instead of at its timer, so undo and redo are enabled before the
    // Tab walk starts.
    header().refresh();

    // Header controls left to right, then the three knobs, the sync selector and the bottom bar.
    // The preset button's title is read from the button itself.
    const juce::StringArray expected { "previous preset", presetButton().getTitle(), "next preset", "a", "b", "undo",
                                       "redo", "help", "settings", "time", "feedback", "tone", "sync",
                                       "bypass: plugin klanglos durchschleifen", "ping-pong", "mix" };
    // The first check reads the focus before any Tab, so grabbing focus on the editor must already
    // land on previous preset.
    editor->grabKeyboardFocus();
    juce::StringArray reached;
    for (int press = 0; press < expected.size(); ++press)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        reached.add (focused->getTitle());
        auto* handler = focused->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << focused->getTitle();
        EXPECT_NE (handler->getRole(), juce::AccessibilityRole::unspecified) << focused->getTitle();
        EXPECT_NE (handler->getRole(), juce::AccessibilityRole::ignored) << focused->getTitle();
        // A toggle must report a checkable state, and a slider or combo box a value interface;
        // otherwise a screen reader cannot tell what it is set to.
        if (handler->getRole() == juce::AccessibilityRole::toggleButton)
        {
            EXPECT_TRUE (handler->getCurrentState().isCheckable()) << focused->getTitle();
        }
        if (handler->getRole() == juce::AccessibilityRole::slider || handler->getRole() == juce::AccessibilityRole::comboBox)
        {
            EXPECT_NE (handler->getValueInterface(), nullptr) << focused->getTitle();
        }
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::tabKey));
    }
    EXPECT_EQ (reached, expected);
    // After one press per expected entry, focus wraps back to the first control.
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent()->getTitle(), expected[0]) << "round again";
}

TEST_F (EditorInWindowTest, KeysChangeTheFocusedControlAndItsScreenReaderValue)
{
    struct Case
    {
        const char* title;
        int keyCode;
        const char* parameter;
        float before, after;
    };
    // Each case gives a parameter's value before and after one key, e.g. mix goes from 25 to 26 on
    // one up key.
    const Case cases[] = {
        { "bypass: plugin klanglos durchschleifen", juce::KeyPress::spaceKey, "bypass", 0.0f, 1.0f },
        { "ping-pong", juce::KeyPress::spaceKey, "pingpong", 0.0f, 1.0f },
        { "sync", juce::KeyPress::downKey, "sync", 0.0f, 1.0f },
        { "mix", juce::KeyPress::upKey, "mix", 25.0f, 26.0f },
    };
    for (const auto& c : cases)
    {
        auto& target = control (c.title);
        target.grabKeyboardFocus();
        ASSERT_TRUE (target.hasKeyboardFocus (false)) << c.title;
        auto* handler = target.getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << c.title;
        // Controls with a value are read through their value interface; toggles through their
        // checked state, mapped to on or off, so either kind shows a change.
        const auto readOut = [handler]
        {
            if (auto* value = handler->getValueInterface())
                return value->getCurrentValueAsString();
            return juce::String (handler->getCurrentState().isChecked() ? "on" : "off");
        };
        const auto before = readOut();
        EXPECT_NEAR (valueOf (state.parameters, c.parameter), c.before, 1.0e-3f) << c.title;

        editor->getPeer()->handleKeyPress (juce::KeyPress (c.keyCode));
        // Serving lets changes that arrive asynchronously reach the parameter before it is read.
        serveMessages();
        EXPECT_NEAR (valueOf (state.parameters, c.parameter), c.after, 1.0e-3f) << c.title;
        EXPECT_NE (readOut(), before) << c.title;
    }

    // A knob turns with the arrow keys through its slider.
    auto& time = the<juce::Slider> (*editor, titled ("time"));
    time.grabKeyboardFocus();
    const auto timeBefore = valueOf (state.parameters, "time");
    // No messages are served here, so the slider's key handling must change the parameter
    // directly.
    editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_GT (valueOf (state.parameters, "time"), timeBefore);
}

TEST_F (EditorInWindowTest, PresetChosenInThePanelLoadsAndShowsInTheHeader)
{
    // Row 4 clicked below is this name, because the factory presets head the list.
    const auto chosen = presets.getFactoryPresetNames()[4];

    click (presetButton());
    ASSERT_TRUE (presetPanel().isVisible()) << "the header's preset button opens the panel";
    clickRow (4);

    EXPECT_FALSE (presetPanel().isVisible()) << "closes once a preset is chosen";
    EXPECT_EQ (presets.getCurrentPresetName(), chosen);
    // The header updates on its own timer, so this waits for the name rather than reading it once.
    EXPECT_TRUE (headerShows (chosen)) << presetText();
}

TEST_F (EditorInWindowTest, KnobMoveMarksThePresetAndUndoTakesBothBack)
{
    const auto name = presets.getFactoryPresetNames()[2];
    ASSERT_TRUE (presets.loadPreset (name));
    // The tree records the load at once rather than at its next timer, which may come after the
    // drag below has opened its undo transaction and would then be undone with it.
    state.parameters.copyState();
    ASSERT_TRUE (headerShows (name));
    const auto loadedTime = valueOf (state.parameters, "time");

    // An upward drag of 40 px; the value must move by more than 1 ms.
    dragKnob ("time", 40.0f);
    const auto movedTime = valueOf (state.parameters, "time");
    EXPECT_GT (movedTime, loadedTime + 1.0f);
    // A star after the name marks the loaded preset as changed.
    EXPECT_TRUE (headerShows (name + " *")) << presetText();

    // The undo button is enabled only once the header has refreshed, so the click waits for it.
    ASSERT_TRUE (serveMessagesUntil ([&] { return headerButton ("undo").isEnabled(); }, 3s));
    click (headerButton ("undo"));
    // Exact equality: undo must restore the stored value, not a close one.
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "time"), loadedTime);
    EXPECT_TRUE (headerShows (name)) << presetText();
}

TEST_F (EditorInWindowTest, SavedPresetIsListedAfterTheFactoryOnesUntilDeleted)
{
    const auto factoryCount = presets.getFactoryPresetNames().size();
    click (presetButton());
    click (the<juce::TextEditor> (presetPanel()));
    type ("Lead");
    click (the<juce::Button> (presetPanel(), titled ("Save")));

    // Factory rows first, so the saved preset is the single extra row.
    ASSERT_EQ (presetPanel().getNumRows(), factoryCount + 1) << "listed at once";
    EXPECT_EQ (presets.getUserPresetNames(), juce::StringArray ("Lead"));
    EXPECT_TRUE (presetPanel().isVisible()) << "saving keeps the panel open";

    // A click on the row selects it, loads it and closes the panel, which keeps the selection.
    clickRow (factoryCount);
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead");
    click (presetButton());
    ASSERT_TRUE (presetPanel().isVisible());
    // Delete acts on the preset still selected from the row click above.
    click (the<juce::Button> (presetPanel(), titled ("Delete")));

    EXPECT_EQ (presetPanel().getNumRows(), factoryCount);
    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
}

TEST_F (EditorInWindowTest, ABSwitchKeepsTwoSettings)
{
    const auto first = valueOf (state.parameters, "feedback");
    // Switching to B before the drag means the drag changes only B's setting, while A keeps the
    // value read above.
    click (headerButton ("b"));
    dragKnob ("feedback", 30.0f);
    const auto second = valueOf (state.parameters, "feedback");
    ASSERT_NE (second, first);

    click (headerButton ("a"));
    // Switching back restores each slot's value exactly, and the matching header button shows as
    // toggled on.
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), first);
    EXPECT_TRUE (headerButton ("a").getToggleState());
    click (headerButton ("b"));
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "feedback"), second);
    EXPECT_TRUE (headerButton ("b").getToggleState());
}

TEST_F (EditorInWindowTest, BypassDimsTheContentOnlyAndLeavesEverythingUsable)
{
    // Snapshot of the whole editor before bypass, compared pixel by pixel with one taken after.
    const auto before = editor->createComponentSnapshot (editor->getLocalBounds());
    click (the<RoundToggle> (bottomBar()));
    ASSERT_EQ (valueOf (state.parameters, "bypass"), 1.0f);
    const auto after = editor->createComponentSnapshot (editor->getLocalBounds());

    // True on the first differing pixel in the area; the area is given in editor coordinates.
    const auto differs = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_FALSE (differs ({ 0, 0, 640, 56 })) << "the header is not dimmed";
    // The bottom bar from x 60 across to the right edge, i.e. beside the bypass toggle, must look
    // the same.
    EXPECT_FALSE (differs ({ 60, 452, 580, 44 })) << "the bottom bar right of the bypass toggle is not dimmed";
    // Three points inside the content area, 0, 56 to 640, 452, one near each side, must change
    // colour.
    for (const auto& spot : { juce::Point<int> (4, 60), juce::Point<int> (300, 150), juce::Point<int> (630, 440) })
        EXPECT_NE (before.getPixelAt (spot.x, spot.y), after.getPixelAt (spot.x, spot.y)) << "content dimmed at " << spot.toString();

    // The scrim lets clicks through: the controls under it and beside it still work.
    const auto feedback = valueOf (state.parameters, "feedback");
    dragKnob ("feedback", 30.0f);
    EXPECT_NE (valueOf (state.parameters, "feedback"), feedback);
    click (the<RoundToggle> (bottomBar()));
    EXPECT_EQ (valueOf (state.parameters, "bypass"), 0.0f);
    // Turning bypass off again must still leave the header untouched.
    EXPECT_FALSE (differs ({ 0, 0, 640, 56 }));
}

TEST_F (EditorInWindowTest, HoveringAControlShowsItsTooltip)
{
    auto& tooltips = the<TooltipLayer> (*editor);
    // static_cast gives the initializer list one element type.
    for (auto* hovered : { &control ("time"), static_cast<juce::Component*> (&the<Toggle> (bottomBar())) })
    {
        // The text the tooltip layer must show, read from the control's own property.
        const auto expected = hovered->getProperties()["kelmTooltip"].toString();
        mouse().moveTo (mouse().centreOf (*hovered));
        EXPECT_TRUE (serveMessagesUntil ([&] { return tooltips.isVisible() && tooltips.getShownText() == expected; }, 3s))
            << expected;
    }
}

TEST_F (EditorInWindowTest, TooltipsSpeakTheLanguageChosenInTheSettingsMenuAndKeepIt)
{
    // Every control's tooltip has its English, also the knobs' inner parts and the bar's own.
    int tooltips = 0;
    // A std::function, so the lambda can call itself for each child.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (const auto german = component.getProperties()["kelmTooltip"].toString(); german.isNotEmpty())
        {
            ++tooltips;
            EXPECT_TRUE (editor->englishTooltip (german).isNotEmpty()) << german;
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (*editor);
    // Every component carrying a tooltip counts, including knob parts and the bottom bar, so at
    // least seven are expected.
    EXPECT_GE (tooltips, 7);

    const auto ticked = [this] (const juce::String& text)
    {
        // A fresh menu each time, so its ticks show the current language.
        const auto menu = header().createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            if (item.getItem().text == text)
                return item.getItem().isTicked;
        // Reached only when no item has this text.
        ADD_FAILURE() << "no menu item " << text;
        return false;
    };
    const auto choose = [this] (const juce::String& text)
    {
        const auto menu = header().createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            if (item.getItem().text == text)
                item.getItem().action();
    };
    auto& tooltipLayer = the<TooltipLayer> (*editor);
    const auto shows = [&] (const juce::String& text)
    {
        // Moving away to 1, 1 and back makes a new hover, so the layer shows the tooltip again in
        // the current language.
        mouse().moveTo ({ 1.0f, 1.0f });
        mouse().moveTo (mouse().centreOf (control ("time")));
        return serveMessagesUntil ([&] { return tooltipLayer.isVisible() && tooltipLayer.getShownText() == text; }, 3s);
    };
    const auto german = control ("time").getProperties()["kelmTooltip"].toString();
    const auto english = editor->englishTooltip (german);

    EXPECT_TRUE (ticked ("Tooltips: Deutsch")) << "German unless chosen otherwise";
    EXPECT_FALSE (ticked ("Tooltips: English"));
    EXPECT_TRUE (shows (german));

    choose ("Tooltips: English");
    EXPECT_TRUE (shows (english)) << english;
    EXPECT_TRUE (ticked ("Tooltips: English"));
    // The choice is written to a file as a language code.
    EXPECT_EQ (editor->tooltipLanguageFile().loadFileAsString(), "en");

    // Kept for the user: the next editor speaks English from the start.
    owned.reset();
    openEditor();
    show();
    EXPECT_TRUE (shows (english)) << english;

    choose ("Tooltips: Deutsch");
    EXPECT_TRUE (shows (german));
    EXPECT_EQ (editor->tooltipLanguageFile().loadFileAsString(), "de");
}

TEST_F (EditorInWindowTest, ControlsAreNamedForScreenReaders)
{
    struct Named
    {
        juce::Component* component;
        const char* title;
    };
    // A knob is operated through its slider, so that is what a screen reader announces.
    for (const auto& named : { Named { &the<juce::Slider> (control ("time")), "time" },
                               Named { &the<juce::Slider> (control ("feedback")), "feedback" },
                               Named { &the<juce::Slider> (control ("tone")), "tone" },
                               Named { &the<ValueChip> (control ("tone")), "tone" },
                               Named { &the<PopupSelector> (*editor), "sync" },
                               Named { &the<Toggle> (bottomBar()), "ping-pong" },
                               Named { &mixChip(), "mix" },
                               Named { &control ("in"), "in" },
                               Named { &control ("out"), "out" } })
    {
        // A screen reader announces the accessibility handler's title, which is checked here
        // rather than the component's.
        auto* handler = named.component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr) << named.title;
        EXPECT_EQ (handler->getTitle(), named.title);
    }
}

TEST_F (EditorInWindowTest, ChosenSizeIsKeptAndOpensTheNextEditor)
{
    click (headerButton ("settings"));
    juce::Component* item = nullptr;
    // The settings menu opens as a desktop window of its own, so every window other than the
    // editor is searched for the item titled size 150 %.
    ASSERT_TRUE (serveMessagesUntil ([&]
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && item == nullptr; ++i)
            if (auto* window = juce::Desktop::getInstance().getComponent (i); window != editor)
                item = findIn<juce::Component> (*window, [] (juce::Component& c)
                {
                    auto* handler = c.getAccessibilityHandler();
                    return handler != nullptr && handler->getTitle() == "size 150 %";
                });
        return item != nullptr;
    }, 3s)) << "the settings menu lists the size";
    // A menu ignores a release that comes too soon after it opened.
    serveMessages (300ms);
    // The item is clicked through its own menu window, since it is not inside the editor.
    auto& menuWindow = *item->getTopLevelComponent();
    WindowMouse (menuWindow).click (WindowMouse (menuWindow).centreOf (*item));

    // 150 % of 640 by 496 is 960 by 744.
    ASSERT_TRUE (serveMessagesUntil ([&] { return editor->getWidth() == 960; }, 3s));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 744)) << "kept its position";
    const auto scaleFile = editor->uiScaleFile();
    // The scale is saved as text with four decimals, e.g. 1.5000.
    EXPECT_TRUE (serveMessagesUntil ([&] { return scaleFile.loadFileAsString() == "1.5000"; }, 3s))
        << scaleFile.loadFileAsString();

    owned.reset();
    // The processor's scale goes back to 1, so the new editor's size can only come from the file.
    state.editorScale.store (1.0f);
    openEditor();
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 744);
}

/** The processor playing blocks of noise as a host plays them, with the delay's editors opened
    and closed around it, as many at once as a host likes. */
class EditorLevelsTest : public WidgetFixture
{
protected:
    // Prepared for 48 kHz blocks of 512 frames before any block is played.
    EditorLevelsTest() { processor.prepareToPlay (48000.0, 512); }
    // The editors close first, before the fixture's processor is destroyed.
    ~EditorLevelsTest() override { editors.clear(); }

    void play (float level)
    {
        // A new seed for each block, so no two blocks are the same noise.
        auto block = kelm::test::noise (2, 512, level, ++seed);
        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
    }

    /** Whether the block just played was measured, as a meter would take it. */
    bool measuresWhatPlays()
    {
        play (0.5f);
        // exchange resets the peak to zero, so each call sees only the block it just played.
        return processor.getInputLevels().peak[0].exchange (0.0f) > 0.0f;
    }

    LevelMeter& meter (const juce::String& caption)
    {
        // Looks in the first editor opened that is still open.
        return the<LevelMeter> (*editors.front(), [&caption] (LevelMeter& m) { return m.getTitle() == caption; });
    }

    void open() { editors.emplace_back (processor.createEditor()); }

    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;
    int seed = 0;
};

TEST_F (EditorLevelsTest, TheProcessorMeasuresWhileAnyEditorIsOpenWhateverTheOrder)
{
    const auto closeFirst = [this] { editors.erase (editors.begin()); };
    const auto closeLast = [this] { editors.pop_back(); };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool measured;
    };
    // Measuring must go on while any editor is open and stop once the last one closes, whichever
    // was opened first; closing the first when only one is left closes the one opened second.
    const Step steps[] = {
        { "no editor", [] {}, false },
        { "one opened", [this] { open(); }, true },
        { "a second opened", [this] { open(); }, true },
        { "the first closed", closeFirst, true },
        { "the second closed", closeFirst, false },
        { "one opened again", [this] { open(); }, true },
        { "a second opened again", [this] { open(); }, true },
        { "the second closed first", closeLast, true },
        { "the first closed last", closeLast, false },
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (measuresWhatPlays(), step.measured) << step.what;
    }
}

TEST_F (EditorLevelsTest, TheMetersMoveWithWhatPlays)
{
    open();
    play (0.5f);
    for (const auto* caption : { "in", "out" })
    {
        auto& levelMeter = meter (caption);
        // Called directly, so the meter takes the levels without waiting for its timer.
        levelMeter.timerCallback();
        // Noise at 0.5 on both channels must read above -20 dB in each.
        EXPECT_GT (levelMeter.getChannelState (0).peakDb, -20.0f) << caption;
        EXPECT_GT (levelMeter.getChannelState (1).peakDb, -20.0f) << caption;
    }
}

TEST_F (EditorLevelsTest, AClipWhileNoEditorWasOpenLightsTheLampWhenOneOpens)
{
    // 0.9 stays below full scale and sets no clip.
    play (0.9f);
    EXPECT_FALSE (processor.getInputLevels().clip.load());
    // 1.5 clips while no editor is open; the clip is still kept, so the first meter opened must
    // draw its lamp in the clip colour.
    play (1.5f);
    open();
    for (const auto* caption : { "in", "out" })
    {
        auto& levelMeter = meter (caption);
        const auto lamp = levelMeter.getLayout().lamp.getCentre().roundToInt();
        const auto image = levelMeter.createComponentSnapshot (levelMeter.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getPixelAt (lamp.x, lamp.y), theme.meterClip) << caption;
    }
}

// Runs in a process of its own (see DiagnosticsSandbox), so the watchdog starts with its timing.
TEST (EditorWatchdog, SeesTheMessageThreadHeldWhileTheEditorIsOpen)
{
    const DiagnosticsSandbox sandbox;
    kelm::core::FreezeWatchdog::instance().setTiming ({ 50, 1500, 60000 });
    // rfind at position 0 only matches at the start, so this counts lines that begin with the
    // freeze marker.
    const auto freezeReports = [&]
    {
        int reports = 0;
        for (const auto& line : sandbox.logLines ("KelmDelay"))
            reports += line.message.rfind ("!!! FREEZE DETECTED", 0) == 0 ? 1 : 0;
        return reports;
    };

    kelm::plugins::kelmdelay::ProcessorWithEditor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    // Three seconds of served messages keep the editor's heartbeat going, so no freeze is
    // reported.
    serveMessages (3s);
    EXPECT_EQ (freezeReports(), 0) << "the editor's heartbeat shows a served message thread";

    // Sleeping on the message thread holds it without serving; afterwards exactly one report must
    // have been logged.
    std::this_thread::sleep_for (3s);
    serveMessages();
    EXPECT_EQ (freezeReports(), 1);
    editor.reset();
}
} // namespace

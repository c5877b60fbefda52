/*
 * Tests the editor's header bar as a user meets it. The fixture builds a 640 by 56 header over the
 * fixture's processor and theme. It finds buttons by their accessible titles, clicks them, and
 * serves the message loop so posted clicks and asynchronous preset reports land before anything is
 * checked. The tests cover the layout, stepping through presets and the notice about a skipped
 * file, the edited mark with undo and redo, the A/B slots, the settings menu, and restoring saved
 * state into a new processor. The last test draws the title in a child process started without
 * installed fonts and compares its ink with the embedded bold face.
 */
#include "ProductInfo.h"
#include "WidgetFixture.h"
#include "gui/HeaderBar.h"
#include "gui/LookAndFeel.h"
#include "gui/kelm_Typography.h"
#include "hosting/MessageLoop.h"

#include <cstdio>
#include <cstdlib>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;
using kelm::plugins::kelmdelay::Processor;

// Relies on the header adding its preset name button as child index 2. It is a free function so
// tests that build their own header can reach the button too.
juce::Button& presetButtonOf (HeaderBar& header) { return *dynamic_cast<juce::Button*> (header.getChildComponent (2)); }

/** A header at the editor's size, driven through its buttons as a user clicks them. */
class HeaderBarTest : public WidgetFixture
{
protected:
    // Every coordinate in the layout test assumes the 640 by 56 bounds set here.
    HeaderBarTest()
    {
        header.setLookAndFeel (&lookAndFeel);
        header.setBounds (0, 0, 640, 56);
    }

    // Hands the header back the default look and feel before the fixture's members are destroyed.
    ~HeaderBarTest() override { header.setLookAndFeel (nullptr); }

    // Searches only the header's direct children and returns the first button whose title matches.
    // With no match, the test is marked failed but goes on, and the spare dummy button is returned
    // so the caller still has something to call.
    juce::Button& buttonTitled (const juce::String& title)
    {
        for (auto* child : header.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTitle() == title)
                return *button;
        ADD_FAILURE() << "no button titled " << title;
        return dummy;
    }

    juce::Button& presetButton() { return presetButtonOf (header); }

    juce::String presetText() { return presetButton().getButtonText(); }

    // juce::Button::triggerClick posts the click to the message queue rather than running it at
    // once. The 20 ms of serving delivers the click and whatever it posts in turn before the
    // caller checks.
    void click (const juce::String& title)
    {
        buttonTitled (title).triggerClick();
        kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    }

    // The preset manager reports asynchronously, as it does in a host.
    bool showsPreset (const juce::String& text)
    {
        // Returns true once the name button shows the text, or false after two seconds of serving
        // messages without a match.
        return kelm::hosting::serveMessagesUntil ([&] { return presetText() == text; }, std::chrono::seconds (2));
    }

    // Parameter changes reach the undo history when the tree is next flushed.
    void flushToUndoHistory() { state.parameters.copyState(); }

    // Declared before header, so it is constructed first and destroyed last. The header never
    // outlives the look and feel it uses.
    LookAndFeel lookAndFeel { theme };
    HeaderBar header { processor, theme };
    // Returned by buttonTitled when nothing matches, so a failed lookup still yields a valid
    // reference.
    juce::TextButton dummy;
};

// The right-hand buttons have fixed rectangles. The preset group is checked relative to where the
// title ends, since the title's width depends on the font.
TEST_F (HeaderBarTest, ButtonsSitWhereTheLayoutPutsThem)
{
    struct Case
    {
        const char* title;
        juce::Rectangle<int> bounds;
    };
    // Read right to left: settings spans 600 to 628, and help spans 569 to 597, a 3-pixel gap.
    // Redo at 539 and undo at 517 abut, since 517 + 22 = 539. The B and A slots are 2 pixels
    // shorter and 1 lower than the other buttons.
    for (const auto& c : { Case { "settings", { 600, 14, 28, 28 } },
                           Case { "help", { 569, 14, 28, 28 } },
                           Case { "redo", { 539, 14, 22, 28 } },
                           Case { "undo", { 517, 14, 22, 28 } },
                           Case { "b", { 487, 15, 22, 26 } },
                           Case { "a", { 463, 15, 22, 26 } } })
        EXPECT_EQ (buttonTitled (c.title).getBounds(), c.bounds) << c.title;

    const auto start = header.titleEnd();
    const auto previous = buttonTitled ("previous preset").getBounds();
    const auto next = buttonTitled ("next preset").getBounds();
    const auto group = previous.getUnion (next);
    EXPECT_GT (start, 42) << "the name takes room after the emblem";
    EXPECT_LE (group.getWidth(), 330);
    // Both gaps come from the same leftover space, so they may differ by one pixel when that space
    // is odd.
    EXPECT_NEAR (group.getX() - start, 454 - group.getRight(), 1) << "centred between the title and 454";
    EXPECT_EQ (group.getY(), 14);
    EXPECT_EQ (previous.getWidth(), 22);
    EXPECT_EQ (next.getWidth(), 22);
    // The group's 22-pixel arrows sit at its ends, so trimming 25 at each side leaves a 3-pixel
    // gap between each arrow and the name.
    EXPECT_EQ (presetButton().getBounds(), group.withTrimmedLeft (25).withTrimmedRight (25));
}

TEST_F (HeaderBarTest, NarrowHeaderNeverGivesAButtonNegativeSize)
{
    // 100 by 20 is too small for the right-hand buttons alone. The layout must clamp every width
    // at zero, and the preset group collapses entirely.
    header.setBounds (0, 0, 100, 20);
    for (auto* child : header.getChildren())
        EXPECT_GE (child->getWidth(), 0);
    EXPECT_EQ (buttonTitled ("previous preset").getWidth(), 0) << "no room left for the preset group";
}

// Starts from the unnamed "default". Next goes to the first name, previous from there wraps to the
// last, and next from the last wraps back to the first.
TEST_F (HeaderBarTest, StepsThroughThePresetsAndWrapsAround)
{
    // Taken from the preset manager itself, so the test follows whatever presets are installed. It
    // needs at least two.
    const auto names = processor.getPresetManager().getAllPresetNames();
    ASSERT_EQ (presetText(), "default");

    struct Step
    {
        const char* button;
        juce::String shows;
    };
    for (const auto& step : { Step { "next preset", names[0] },
                              Step { "previous preset", names[names.size() - 1] },
                              Step { "previous preset", names[names.size() - 2] },
                              Step { "next preset", names[names.size() - 1] },
                              Step { "next preset", names[0] } })
    {
        click (step.button);
        EXPECT_TRUE (showsPreset (step.shows)) << step.button << ": " << presetText();
    }
}

// Walking back from the unnamed default gives "Default", then "zz good", then a jump past "aa
// broken" to the last factory preset. Walking forward crosses the same gap. The notice is visible
// only on the two steps that jumped.
TEST_F (HeaderBarTest, SteppingPassesOverAPresetThatCannotBeLoadedAndSaysSoOverTheName)
{
    auto& presets = processor.getPresetManager();
    const auto folder = presets.getPresetDirectory();
    ASSERT_TRUE (folder.createDirectory());
    // Has the preset extension but content that is not a preset, so loading it fails and stepping
    // must pass over it.
    ASSERT_TRUE (folder.getChildFile ("aa broken.kelmpreset").replaceWithText ("not a preset"));
    // An empty PARAMS element; the steps below show this file loads.
    ASSERT_TRUE (folder.getChildFile ("zz good.kelmpreset").replaceWithText ("<PARAMS/>"));
    const auto factory = presets.getFactoryPresetNames();
    // Held by reference across every click: the header keeps this one notice line and changes it
    // in place.
    const auto& notice = header.getNotice();

    struct Step
    {
        const char* button;
        juce::String shows;
        bool saysSkipped;
    };
    for (const auto& step : { Step { "previous preset", "Default", false },
                              Step { "previous preset", "zz good", false },
                              Step { "previous preset", factory[factory.size() - 1], true },
                              Step { "next preset", "zz good", true },
                              Step { "next preset", "Default", false } })
    {
        click (step.button);
        EXPECT_TRUE (showsPreset (step.shows)) << step.button << ": " << presetText();
        EXPECT_EQ (notice.isVisible(), step.saysSkipped) << step.shows;
        if (step.saysSkipped)
        {
            EXPECT_TRUE (notice.getText().contains ("\"aa broken\" is damaged")) << notice.getText();
        }
    }

    // After the walk ends on "Default", these two steps go to "zz good" and then past the broken
    // file, so the notice is showing when its placement is checked.
    click ("previous preset");
    click ("previous preset");
    EXPECT_EQ (notice.getBounds(), presetButton().getBounds()) << "over the preset's name";
    EXPECT_EQ (notice.getKind(), NoticeLine::Kind::attention);
    // Both flags start true, so the check proves the call wrote false.
    bool takesClicks = true, childrenTakeClicks = true;
    notice.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks) << "the name under it stays usable";
}

TEST_F (HeaderBarTest, AnEditIsMarkedAndUndoTakesItBack)
{
    // Checking the 600 ms period before stopping the timer makes the hand calls to timerCallback
    // below stand in for exactly that refresh.
    ASSERT_EQ (header.getTimerInterval(), 600);
    header.stopTimer(); // refreshed by hand below, where the timer would
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    ASSERT_TRUE (showsPreset ("Guitar - Dub Tape"));
    // Flushes the preset load first, so the knob's transaction below holds only the feedback
    // change.
    flushToUndoHistory();

    // As a knob does: its own transaction, so undo goes back to the loaded value.
    state.undoManager.beginNewTransaction();
    // The loaded preset has feedback at 68, as the undo check shows, so 30 is clearly an edit.
    setValue (state.parameters, "feedback", 30.0f);
    flushToUndoHistory();
    header.timerCallback();
    EXPECT_EQ (presetText(), "Guitar - Dub Tape *");
    ASSERT_TRUE (buttonTitled ("undo").isEnabled());
    EXPECT_EQ (presetButton().getTitle(), presetText()) << "a screen reader reads what is shown";

    // The timer is stopped, so the mark must clear as part of handling the undo click itself.
    click ("undo");
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), 68.0f, 0.01f);
    EXPECT_EQ (presetText(), "Guitar - Dub Tape") << "shown at once, not at the next refresh";
    EXPECT_TRUE (buttonTitled ("redo").isEnabled());

    click ("redo");
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), 30.0f, 0.01f);
    EXPECT_EQ (presetText(), "Guitar - Dub Tape *");
}

// A change of 0.00005 in the normalised value stays unmarked and one of 0.0005 is marked, so the
// tolerance lies between those two values.
TEST_F (HeaderBarTest, ValuesWithinTheToleranceOfThePresetAreNotMarked)
{
    auto& time = parameterOf (state.parameters, "time");
    const auto loaded = time.getValue();

    time.setValueNotifyingHost (loaded + 0.00005f);
    // Proves the tiny step actually changed the stored value. The unmarked name is then due to the
    // tolerance, not to an unchanged parameter.
    ASSERT_NE (time.getValue(), loaded);
    header.refresh();
    EXPECT_EQ (presetText(), "default");

    time.setValueNotifyingHost (loaded + 0.0005f);
    header.refresh();
    EXPECT_EQ (presetText(), "default *");
}

TEST_F (HeaderBarTest, BypassIsNoEditOfThePreset)
{
    header.stopTimer();
    // One pass on the unnamed default and one on a loaded preset. Bypass is reset to off at the
    // end of each pass, so the second pass starts unmarked.
    for (const juce::String name : { "", "Guitar - Dub Tape" })
    {
        if (name.isNotEmpty())
        {
            ASSERT_TRUE (processor.getPresetManager().loadPreset (name));
        }
        setValue (state.parameters, "bypass", 1.0f);
        header.refresh();
        EXPECT_EQ (presetText(), name.isEmpty() ? "default" : name);
        setValue (state.parameters, "bypass", 0.0f);
    }
}

TEST_F (HeaderBarTest, AReopenedProjectShowsThePresetAndTheMarkItWasSavedWith)
{
    // 70 differs from the feedback of both the default and the loaded preset, so it always counts
    // as an edit.
    const auto edit = [] (Processor& p) { setValue (p.getStateManager().parameters, "feedback", 70.0f); };
    const auto bypass = [] (Processor& p) { setValue (p.getStateManager().parameters, "bypass", 1.0f); };
    const auto load = [] (const char* name)
    { return [name] (Processor& p) { ASSERT_TRUE (p.getPresetManager().loadPreset (name)); }; };
    const auto save = [] (const char* name)
    { return [name] (Processor& p) { ASSERT_TRUE (p.getPresetManager().savePreset (name)); }; };
    struct Case
    {
        std::vector<std::function<void (Processor&)>> steps;
        juce::String shows;
    };
    // "Lead: Verb/Long" is shown as "Lead VerbLong": the colon and slash are dropped from the
    // saved name. An edit made before saving is part of the preset, so it is not marked. An edit
    // made after saving is marked.
    const Case cases[] = {
        { {}, "default" },
        { { edit }, "default *" },
        { { load ("Drums - Perc Pingpong 1/8") }, "Drums - Perc Pingpong 1/8" },
        { { load ("Drums - Perc Pingpong 1/8"), edit }, "Drums - Perc Pingpong 1/8 *" },
        { { load ("Drums - Perc Pingpong 1/8"), bypass }, "Drums - Perc Pingpong 1/8" },
        { { edit, save ("Lead: Verb/Long") }, "Lead VerbLong" },
        { { save ("Lead: Verb/Long"), edit }, "Lead VerbLong *" },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, so no case inherits another's preset or edits.
        Processor original;
        for (const auto& step : c.steps)
            step (original);
        // Built after the steps, so its constructor alone must show the expected text before
        // anything is saved.
        HeaderBar originalHeader (original, theme);
        ASSERT_EQ (presetButtonOf (originalHeader).getButtonText(), c.shows);
        juce::MemoryBlock block;
        original.getStateInformation (block);

        // The restore announces itself: nothing else refreshes this header.
        Processor reopened;
        // The reopened processor starts on a different preset. A pass therefore shows the restore
        // replaced both the name and the mark.
        ASSERT_TRUE (reopened.getPresetManager().loadPreset ("Guitar - Dub Tape"));
        HeaderBar reopenedHeader (reopened, theme);
        // With the timer stopped, only a message posted by setStateInformation can change the
        // text. serveMessagesUntil then delivers that message.
        reopenedHeader.stopTimer();
        reopened.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto shows = [&] { return presetButtonOf (reopenedHeader).getButtonText(); };
        EXPECT_TRUE (kelm::hosting::serveMessagesUntil ([&] { return shows() == c.shows; }, std::chrono::seconds (2)))
            << c.shows << ", shown: " << shows();
    }
}

TEST_F (HeaderBarTest, UndoAndRedoAreEnabledOnlyWithHistory)
{
    EXPECT_FALSE (buttonTitled ("undo").isEnabled());
    EXPECT_FALSE (buttonTitled ("redo").isEnabled());

    // The fixture starts with empty history, so this flushed change becomes the only undo step and
    // there is nothing to redo. The timer callback is what re-reads the history and enables the
    // buttons.
    setValue (state.parameters, "mix", 50.0f);
    flushToUndoHistory();
    header.timerCallback();
    EXPECT_TRUE (buttonTitled ("undo").isEnabled());
    EXPECT_FALSE (buttonTitled ("redo").isEnabled());
}

// A is active at first. Switching to B copies A's current settings into B, so time stays 200.
// Switching away from a slot stores its current settings: back on A, time returns to 200. B still
// holds time 700 and the mix of 25 it was copied with, and A keeps mix 80.
TEST_F (HeaderBarTest, SlotsCompareTwoSettings)
{
    EXPECT_TRUE (buttonTitled ("a").getToggleState());
    EXPECT_FALSE (buttonTitled ("b").getToggleState());

    setValue (state.parameters, "time", 200.0f);
    click ("b");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f) << "B starts from A's settings";
    EXPECT_FALSE (buttonTitled ("a").getToggleState());
    EXPECT_TRUE (buttonTitled ("b").getToggleState());

    setValue (state.parameters, "time", 700.0f);
    click ("a");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f);
    EXPECT_TRUE (buttonTitled ("a").getToggleState());

    setValue (state.parameters, "mix", 80.0f);
    click ("a");
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 80.0f, 0.01f) << "pressing the current slot changes nothing";

    click ("b");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 700.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 25.0f, 0.01f);

    click ("a");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 200.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "mix"), 80.0f, 0.01f);
}

TEST_F (HeaderBarTest, SettingsMenuShowsVersionLatencySizesAndTheTooltipsLanguage)
{
    std::vector<float> chosen;
    // Both callbacks only record their argument, so running the menu actions below can be checked
    // by value.
    header.onSizeChosen = [&] (float scale) { chosen.push_back (scale); };
    std::vector<TooltipLanguage> languages;
    header.onTooltipLanguageChosen = [&] (TooltipLanguage language) { languages.push_back (language); };

    struct Entry
    {
        juce::String text;
        bool header, enabled, separator;
    };
    std::vector<Entry> entries;
    std::vector<std::function<void()>> actions;
    auto menu = header.createSettingsMenu();
    // Walks only the top-level items, in menu order, including separators and the section header.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.isSectionHeader, item.isEnabled, item.isSeparator });
        // Only the German tooltip entry is ticked, which is the language in effect for this
        // fixture.
        EXPECT_EQ (item.isTicked, item.text == "Tooltips: Deutsch") << item.text;
        if (item.action != nullptr)
        {
            EXPECT_NE (item.itemID, 0) << item.text << ": a menu never triggers an item without an ID";
            actions.push_back (item.action);
        }
    }

    // A section header with the product name and version, a disabled latency line, four sizes, and
    // two tooltip languages, with a separator between each group.
    const std::vector<Entry> expected { { juce::String (kelm::product::name) + "  v" + kelm::product::version, true, true, false },
                                        { "latency: 0 smp", false, false, false },
                                        { "", false, true, true },
                                        { "size 100 %", false, true, false },
                                        { "size 125 %", false, true, false },
                                        { "size 150 %", false, true, false },
                                        { "size 200 %", false, true, false },
                                        { "", false, true, true },
                                        { "Tooltips: Deutsch", false, true, false },
                                        { "Tooltips: English", false, true, false } };
    ASSERT_EQ (entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (entries[i].text, expected[i].text) << i;
        EXPECT_EQ (entries[i].header, expected[i].header) << i;
        EXPECT_EQ (entries[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ (entries[i].separator, expected[i].separator) << i;
    }

    // Running every action in menu order must give scales 1, 1.25, 1.5 and 2, then German and
    // English. This shows each entry is wired to its own value.
    for (const auto& action : actions)
        action();
    EXPECT_EQ (chosen, (std::vector<float> { 1.0f, 1.25f, 1.5f, 2.0f }));
    EXPECT_EQ (languages, (std::vector<TooltipLanguage> { TooltipLanguage::german, TooltipLanguage::english }));
}

TEST (HeaderBar, AnOpenMenuClosesWithTheEditorAndALateChoiceDoesNothing)
{
    // Built outside the fixture, so the header can be destroyed partway through the test.
    kelm::hosting::ScopedConfigHome configHome;
    kelm::plugins::kelmdelay::Processor processor;
    int calls = 0;
    // Outlives the header, so the entry's action can be run after its menu has gone.
    std::function<void()> choose150;
    {
        HeaderBar header (processor, makeTheme (juce::Colour (0xff4a3fc9)));
        header.setBounds (0, 0, 640, 56);
        header.onSizeChosen = [&] (float) { ++calls; };
        auto menu = header.createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 150)
                choose150 = it.getItem().action;
        // Shows the menu asynchronously as a modal component, so one modal component must be
        // registered while the header exists.
        header.showSettingsMenu();
        ASSERT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    }
    // Destroying the header closed the menu it had opened.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    ASSERT_NE (choose150, nullptr);
    // Runs after the header is gone. It must not reach onSizeChosen, whose lambda captures calls
    // by reference.
    choose150();
    EXPECT_EQ (calls, 0);
}

TEST_F (HeaderBarTest, ButtonsReachTheEditorAndTheSettingsMenu)
{
    int presetClicks = 0;
    int helpClicks = 0;
    header.onPresetClicked = [&] { ++presetClicks; };
    header.onHelpClicked = [&] { ++helpClicks; };

    // This click is only posted. The serving done by the two help clicks that follow also delivers
    // it before the counts are checked.
    presetButton().triggerClick();
    click ("help");
    click ("help");
    EXPECT_EQ (presetClicks, 1);
    EXPECT_EQ (helpClicks, 2);

    click ("settings");
    // Returns whether any menu was open, and also closes it so no modal menu outlasts the test.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "the settings menu was open";
}

TEST_F (HeaderBarTest, EveryControlCanBeNamedByAScreenReader)
{
    // Components with no title are reported by their component name.
    for (auto* child : header.getChildren())
        EXPECT_FALSE (child->getTitle().isEmpty()) << child->getName();
}

/** The text's ink in an area: how far each pixel moved from the background towards the text
    colour (0 to 1), cropped to the pixels that took any. */
struct Ink
{
    // The smallest rectangle holding every pixel whose coverage exceeds 0.02; empty when no pixel
    // does.
    juce::Rectangle<int> bounds;
    // One value per pixel of bounds, row by row, so two crops of equal size compare position by
    // position.
    std::vector<float> coverage;
};

// Coverage is where a pixel's summed RGB lies between the background's sum and the text's, clamped
// to 0 to 1. For example, a background sum of 600, a text sum of 0 and a pixel sum of 300 give
// 0.5. The two colours must differ in that sum, or the division is by zero.
Ink inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, juce::Colour text)
{
    const auto sum = [] (juce::Colour c) { return (float) (c.getRed() + c.getGreen() + c.getBlue()); };
    const auto coverageAt = [&] (int x, int y)
    { return juce::jlimit (0.0f, 1.0f, (sum (background) - sum (image.getPixelAt (x, y))) / (sum (background) - sum (text))); };

    Ink ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coverageAt (x, y) > 0.02f)
                ink.bounds = ink.bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                  : ink.bounds.getUnion ({ x, y, 1, 1 });
    for (int y = ink.bounds.getY(); y < ink.bounds.getBottom(); ++y)
        for (int x = ink.bounds.getX(); x < ink.bounds.getRight(); ++x)
            ink.coverage.push_back (coverageAt (x, y));
    return ink;
}

/** 0 for the same ink wherever it sits, towards 1 as the shapes part. */
float inkDifference (const Ink& a, const Ink& b)
{
    // Crops of different size cannot be compared pixel by pixel and count as fully different, as
    // does an empty crop. Comparing crops makes the result independent of where each text sits.
    if (a.bounds.getWidth() != b.bounds.getWidth() || a.bounds.getHeight() != b.bounds.getHeight() || a.coverage.empty())
        return 1.0f;
    float difference = 0.0f, total = 0.0f;
    for (size_t i = 0; i < a.coverage.size(); ++i)
    {
        difference += std::abs (a.coverage[i] - b.coverage[i]);
        total += std::max (a.coverage[i], b.coverage[i]);
    }
    // For example, one pixel with coverages 1 and 0.5 gives 0.5 / 1 = 0.5.
    return difference / total;
}

// Builds a typeface from the embedded resource whose file name matches exactly. Returns nullptr
// when no resource matches.
juce::Typeface::Ptr embeddedFace (const char* fileName)
{
    for (const auto& resource : embeddedResources())
        if (juce::String (resource.fileName) == fileName)
            return juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
    return nullptr;
}

/** The title of a wide header, at 200 %, its ink compared with the name set in the embedded
    bold face; exits with 0 when they match. */
[[noreturn]] void drawTitleAndExit()
{
    // JUCE lists the installed fonts on first use; this process must not see one.
    if (! juce::Font::findAllTypefaceNames().isEmpty())
    {
        // Prints the installed fonts that were found, then exits with its own code.
        std::fprintf (stderr, "installed fonts are visible: %s\n",
                      juce::Font::findAllTypefaceNames().joinIntoString (", ").toRawUTF8());
        // _Exit ends the child at once, skipping destructors and atexit handlers. Exit code 2
        // tells this failure apart from a mismatch, which exits with 1.
        std::_Exit (2);
    }

    const kelm::hosting::ScopedConfigHome configHome;
    kelm::plugins::kelmdelay::Processor processor;
    const auto theme = makeTheme (juce::Colour (0xff4a3fc9));
    LookAndFeel lookAndFeel { theme };
    HeaderBar header { processor, theme };
    header.setLookAndFeel (&lookAndFeel);
    header.setBounds (0, 0, 640, 56);
    constexpr float scale = 2.0f;
    // Snapshot at scale 2, so the area measured below is given in logical pixels and multiplied by
    // 2.
    const auto drawn = header.createComponentSnapshot (header.getLocalBounds(), true, scale);
    // The name sits right of the 26-pixel emblem at x 16, above the bar's edge line.
    const auto title = inkIn (drawn, juce::Rectangle<int> (42, 0, header.titleEnd() - 42, 55) * (int) scale,
                              theme.barBackground, theme.textPrimary);
    header.setLookAndFeel (nullptr);

    // The same text the header shows as its title.
    const auto name = processor.getInfo().name;
    // The reference is drawn at the same size and scale in the embedded bold face at height 20.
    // Only the ink's shape is compared, so where it lands does not matter.
    juce::Image expected (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (theme.barBackground);
        g.setColour (theme.textPrimary);
        g.setFont (juce::Font (embeddedFace ("Lato-Bold.ttf")).withHeight (20.0f));
        g.drawText (name, 0, 0, 640, 56, juce::Justification::centredLeft, true);
    }
    const auto bold = inkIn (expected, expected.getBounds(), theme.barBackground, theme.textPrimary);

    const auto difference = inkDifference (title, bold);
    std::fprintf (stderr, "title ink %s, embedded bold face's %s, difference %.3f\n",
                  title.bounds.toString().toRawUTF8(), bold.bounds.toString().toRawUTF8(), (double) difference);
    // Exit 0 only when the two inks differ by under 2 %. The parent expects exactly that code.
    std::_Exit (difference < 0.02f ? 0 : 1);
}

// A bold style flag sends JUCE to the installed fonts, which on most machines lack the face.
TEST (HeaderBarTitle, IsSetInTheEmbeddedBoldFaceOnAMachineWithoutInstalledFonts)
{
    // On Linux JUCE takes its font folders from $JUCE_FONT_PATH when set (else from fontconfig's
    // list), once per process: the title is drawn in a newly started process that finds none.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // Saved so the variable can be restored for the rest of this test process.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {});
    // A path that does not exist, so the child finds no font folder at all.
    const auto nowhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kelm-no-fonts-", {});
    // Set before the death test starts its child, which inherits the environment.
    setenv ("JUCE_FONT_PATH", nowhere.getFullPathName().toRawUTF8(), 1);

    // The threadsafe style re-executes the test binary for this test alone. The child's font
    // lookup therefore starts fresh with the variable set above.
    EXPECT_EXIT (drawTitleAndExit(), testing::ExitedWithCode (0), "");

    if (previous.isEmpty())
        unsetenv ("JUCE_FONT_PATH");
    else
        setenv ("JUCE_FONT_PATH", previous.toRawUTF8(), 1);
}
} // namespace

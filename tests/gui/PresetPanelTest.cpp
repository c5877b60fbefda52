/*
 * Tests PresetPanel, a preset list with a name field, a notice line and Save and Delete buttons,
 * at its editor size of 290 x 260. The fixture finds controls by their accessible titles with
 * childOf and presses buttons with triggerClick, then serves messages. Results are read back
 * through the panel's rows, the preset manager, the preset folder and the notice text. Several
 * tests write preset files straight into the folder and call refresh so the panel lists them. The
 * in-window tests add the panel to the desktop where real keyboard focus is needed.
 */
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "gui/LookAndFeel.h"
#include "gui/PresetPanel.h"
#include "hosting/MessageLoop.h"

#include <stdexcept>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;

// Finds the first direct child of the given type with the given title. If there is none it throws,
// and gtest reports that as a failure of the running test.
template <typename ComponentType>
ComponentType& childOf (juce::Component& parent, const juce::String& title)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child); typed != nullptr && typed->getTitle() == title)
            return *typed;
    throw std::runtime_error (("no child titled " + title).toStdString());
}

/** The panel at its editor size, shown as the header's preset button shows it. */
class PresetPanelTest : public WidgetFixture
{
protected:
    PresetPanelTest()
    {
        // The look-and-feel is set before anything is shown, and the destructor clears it again
        // before the members are destroyed.
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 290, 260);
        // Counts each time the panel reports a chosen preset. Tests expect 0 wherever the panel
        // should stay open.
        panel.onPresetChosen = [this] { ++chosen; };
        panel.setVisible (true);
    }

    ~PresetPanelTest() override { panel.setLookAndFeel (nullptr); }

    juce::ListBox& list() { return childOf<juce::ListBox> (panel, "presets"); }
    juce::TextEditor& nameField() { return childOf<juce::TextEditor> (panel, "Preset-Name"); }

    void click (const juce::String& buttonTitle)
    {
        // triggerClick delivers the click through the message loop, so messages are served for 20
        // ms before the result is checked.
        childOf<juce::Button> (panel, buttonTitle).triggerClick();
        kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    }

    void clickRow (int row)
    {
        // A row off screen has no component, so it is scrolled into view first. The component
        // found at its centre is checked to belong to that row before it is clicked.
        list().scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = list().getComponentAt (list().getRowPosition (row, true).getCentre());
        ASSERT_NE (rowComponent, nullptr);
        ASSERT_EQ (list().getRowNumberOfComponent (rowComponent), row);
        SyntheticMouse (*rowComponent).click (rowComponent->getLocalBounds().getCentre().toFloat());
    }

    /** The text field tells of a change with a message of its own, which arrives first. */
    void type (const juce::String& text)
    {
        nameField().setText (text);
        // Serving messages lets the field's change message reach the panel before the next step
        // reads the notice or saves.
        kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    }

    void save (const juce::String& typed)
    {
        type (typed);
        click ("Save");
    }

    // Reads the name from the panel's model, not from drawn text.
    juce::String rowName (int row) { return panel.getNameForRow (row); }

    void writePreset (const juce::String& name, const juce::String& content)
    {
        // The folder may not exist yet, and createDirectory also succeeds when it already does. A
        // failed ASSERT returns only from this helper.
        ASSERT_TRUE (presets.getPresetDirectory().createDirectory());
        ASSERT_TRUE (presets.getPresetDirectory().getChildFile (name + ".kelmpreset").replaceWithText (content));
    }

    /** Whether anything is drawn where the "FACTORY" tag goes, right of a short name; with
        inFailureRed, anything in the red that failures are drawn in. */
    bool showsTag (int row, bool inFailureRed = false)
    {
        // A transparent image of one row's width and height, rendered through the panel's own row
        // painter with the row unselected.
        juce::Image image (juce::Image::ARGB, 270, 24, true);
        juce::Graphics g (image);
        panel.paintListBoxItem (row, g, 270, 24, false);
        // x 215 to 261 is where the tag is drawn right of a short name. With inFailureRed a pixel
        // counts only when its red channel is high and its green low.
        for (int x = 215; x < 262; ++x)
            for (int y = 0; y < 24; ++y)
                if (const auto pixel = image.getPixelAt (x, y); ! pixel.isTransparent())
                    if (! inFailureRed || (pixel.getRed() > 0xb0 && pixel.getGreen() < 0x90))
                        return true;
        return false;
    }

    // A hidden notice counts as saying nothing, so the tests compare against "" in both cases.
    juce::String says() { return panel.getNotice().isVisible() ? panel.getNotice().getText() : juce::String(); }

    // The processor's own preset manager, which tests also load and save through directly; loading
    // through it changes state.parameters.
    kelm::core::PresetManager& presets = processor.getPresetManager();
    LookAndFeel lookAndFeel { theme };
    // Declared after lookAndFeel, so it is destroyed first.
    PresetPanel panel { presets, theme };
    int chosen = 0;
};

TEST_F (PresetPanelTest, ControlsSitWhereTheLayoutPutsThem)
{
    // Margins are 10 and gaps 6 or 4. The list ends at 182 and the notice takes 186 to 214. The
    // bottom row runs from 220 to 250, leaving 10 below. Across, Save starts at 10 + 138 + 6 = 154
    // and Delete at 154 + 60 + 6 = 220, ending at 280.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 10, 270, 172));
    EXPECT_EQ (panel.getNotice().getBounds(), juce::Rectangle<int> (10, 186, 270, 28));
    EXPECT_EQ (nameField().getBounds(), juce::Rectangle<int> (10, 220, 138, 30));
    EXPECT_EQ (childOf<juce::Button> (panel, "Save").getBounds(), juce::Rectangle<int> (154, 220, 60, 30));
    EXPECT_EQ (childOf<juce::Button> (panel, "Delete").getBounds(), juce::Rectangle<int> (220, 220, 60, 30));
}

TEST_F (PresetPanelTest, ItsDropShadeShowsAlongTheBottomInsideItsBounds)
{
    // The snapshot includes the panel's children, so the shade is seen as it is drawn in place.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto shade = theme.shadowBase.withAlpha (0.35f);
    // The last two pixel rows, 258 and 259, carry the shade at 35 % alpha. Tolerances of 2 and 3
    // allow for blending.
    for (const auto x : { 30, 145, 260 })
        for (const auto y : { 258, 259 })
        {
            const auto pixel = image.getPixelAt (x, y);
            EXPECT_NEAR (pixel.getAlpha(), shade.getAlpha(), 2) << x << ", " << y;
            EXPECT_NEAR (pixel.getRed(), shade.getRed(), 3) << x << ", " << y;
            EXPECT_NEAR (pixel.getBlue(), shade.getBlue(), 3) << x << ", " << y;
        }
    EXPECT_EQ (image.getPixelAt (145, 250), theme.surface) << "the face above it";
}

TEST_F (PresetPanelTest, ListsTheFactoryPresetsWithTheirTag)
{
    const auto factory = presets.getFactoryPresetNames();
    // There are 19 factory presets, so user presets start at row 19.
    ASSERT_EQ (panel.getNumRows(), 19);
    for (int row = 0; row < factory.size(); ++row)
        EXPECT_EQ (rowName (row), factory[row]);
    EXPECT_TRUE (showsTag (0));
}

TEST_F (PresetPanelTest, ClickingARowLoadsItsPresetAndClosesThePanel)
{
    // Looked up by name, so the test does not depend on where this preset sorts.
    const auto row = presets.getFactoryPresetNames().indexOf ("Guitar - Dub Tape");
    clickRow (row);

    EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
    // This preset sets time to 460 and feedback to 68, and those values prove it loaded.
    EXPECT_NEAR (valueOf (state.parameters, "time"), 460.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), 68.0f, 0.01f);
    EXPECT_EQ (chosen, 1);
}

TEST_F (PresetPanelTest, SavedPresetIsListedAfterTheFactoryOnesUntilDeleted)
{
    // The leading and trailing spaces are trimmed from the stored name and file name but left in
    // the field.
    save ("  Lead  ");

    ASSERT_EQ (panel.getNumRows(), 20) << "listed at once";
    EXPECT_EQ (rowName (19), "Lead");
    EXPECT_TRUE (presets.getPresetDirectory().getChildFile ("Lead.kelmpreset").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead");
    EXPECT_FALSE (showsTag (19));
    EXPECT_EQ (nameField().getText(), "  Lead  ") << "the typed name stays for the next save";
    // After saving, the new row must lie within the visible part of the list.
    EXPECT_TRUE (list().getLocalBounds().contains (list().getRowPosition (19, true))) << "scrolled into view";
    EXPECT_EQ (chosen, 0) << "saving keeps the panel open";

    list().selectRow (19);
    // Deleting the loaded preset also clears the current preset name.
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 19);
    EXPECT_FALSE (presets.getPresetDirectory().getChildFile ("Lead.kelmpreset").exists());
    EXPECT_TRUE (presets.getCurrentPresetName().isEmpty());
}

TEST_F (PresetPanelTest, SaveAndDeleteWithNothingToActOnDoNothing)
{
    // A name of spaces alone is refused before anything touches the disk, so the preset folder is
    // not even created.
    save ("   ");
    EXPECT_EQ (panel.getNumRows(), 19) << "a blank name is not saved";
    EXPECT_FALSE (presets.getPresetDirectory().exists());

    save ("Keep");
    list().deselectAllRows();
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20) << "no row selected";

    // Row 3 is a factory preset.
    list().selectRow (3);
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20) << "factory presets cannot be deleted";
}

TEST_F (PresetPanelTest, ASecondDeleteNeedsANewSelection)
{
    save ("First");
    save ("Second");
    list().selectRow (19);
    // The first click removes "First", and "Second" moves up into row 19. The second click must
    // find nothing selected and leave it.
    click ("Delete");
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20);
    EXPECT_EQ (rowName (19), "Second") << "the preset that moved up into the deleted row survives";
}

TEST_F (PresetPanelTest, UserPresetNamedLikeAFactoryOneIsListedTwiceAsFactory)
{
    // Saved by an earlier version, which took factory names.
    writePreset ("Default", "<PARAMS/>");
    // A user file sharing a factory name is listed after the factory ones and drawn with the
    // factory tag.
    panel.refresh();
    ASSERT_EQ (panel.getNumRows(), 20);
    EXPECT_EQ (rowName (19), "Default");
    EXPECT_TRUE (showsTag (19));
}

TEST_F (PresetPanelTest, ShowsTheStoredNameAsItIsTypedAndRefusesNamesThatWouldStrandAPreset)
{
    save ("Lead Verb");
    struct Case
    {
        const char* typed;
        const char* says;
        NoticeLine::Kind kind;
    };
    // Each case is typed without saving. "Lead: Solo" drops the colon and shows the stored form
    // "Lead Solo". "Lead: Verb" matches an existing preset and warns of a replace. A factory name
    // in any case, a reserved Windows device name, or a name without a letter or digit is refused.
    // New or blank input shows nothing.
    const Case cases[] = {
        { "Fresh", "", NoticeLine::Kind::info },
        { "   ", "", NoticeLine::Kind::info },
        { "Lead: Verb", "Saving replaces \"Lead Verb\".", NoticeLine::Kind::info },
        { "Lead: Solo", "Will be saved as \"Lead Solo\".", NoticeLine::Kind::info },
        { "default", "\"default\" is a factory preset; choose another name.", NoticeLine::Kind::attention },
        { "AUX", "\"AUX\" is a name Windows keeps for itself.", NoticeLine::Kind::attention },
        { "???", "A preset name needs a letter or a digit.", NoticeLine::Kind::attention },
    };
    for (const auto& c : cases)
    {
        type (c.typed);
        EXPECT_EQ (says(), c.says) << c.typed;
        // The kind is checked only when something is shown.
        if (says().isNotEmpty())
        {
            EXPECT_EQ (panel.getNotice().getKind(), c.kind) << c.typed;
        }
    }

    // A refused save writes nothing, keeps the loaded preset and leaves the typed text for
    // correcting.
    save ("default");
    EXPECT_EQ (says(), "\"default\" is a factory preset; choose another name.");
    EXPECT_EQ (panel.getNumRows(), 20) << "nothing saved";
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead Verb");
    EXPECT_EQ (nameField().getText(), "default");
}

TEST_F (PresetPanelTest, SavingOverAPresetAsksFirstAndASecondSaveReplacesIt)
{
    const auto file = presets.getPresetDirectory().getChildFile ("Lead Verb.kelmpreset");
    // Different feedback values make the two saves' file contents differ, so a replace can be seen
    // in the file.
    setValue (state.parameters, "feedback", 20.0f);
    save ("Lead Verb");
    const auto firstSave = file.loadFileAsString();

    setValue (state.parameters, "feedback", 70.0f);
    // "Lead: Verb" stores as "Lead Verb", which already exists, so the first Save only asks.
    save ("Lead: Verb");
    EXPECT_EQ (says(), "\"Lead Verb\" exists. Press Save again to replace it.");
    EXPECT_EQ (panel.getNotice().getKind(), NoticeLine::Kind::attention);
    EXPECT_EQ (file.loadFileAsString(), firstSave) << "not replaced before the answer";

    // Typing takes the question back: asked again, and only the answer replaces it.
    type ("Lead: Verb!");
    // Typing withdrew the question, so this save asks again instead of replacing.
    save ("Lead: Verb");
    EXPECT_EQ (says(), "\"Lead Verb\" exists. Press Save again to replace it.");
    EXPECT_EQ (file.loadFileAsString(), firstSave);

    // A second Save with no typing in between is the answer and replaces the file.
    click ("Save");
    EXPECT_EQ (says(), "Saved \"Lead Verb\".");
    EXPECT_NE (file.loadFileAsString(), firstSave);
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead Verb") << "the name the list holds";
    EXPECT_EQ (panel.getNumRows(), 20);
}

TEST_F (PresetPanelTest, APresetThatCannotBeLoadedIsMarkedSaysWhyWhenClickedAndCanBeDeleted)
{
    // "Broken" sorts before "Good", which puts them at rows 19 and 20.
    writePreset ("Broken", "not a preset");
    writePreset ("Good", "<PARAMS/>");
    panel.refresh();
    ASSERT_EQ (rowName (19), "Broken");
    EXPECT_FALSE (panel.isRowLoadable (19));
    EXPECT_TRUE (panel.isRowLoadable (20));
    EXPECT_TRUE (showsTag (19, true));
    EXPECT_FALSE (showsTag (20));

    // Loads a known preset first, so the failed load can be shown to leave time at 460.
    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    clickRow (19);
    EXPECT_EQ (says(), "\"Broken\" is damaged or not a preset file.");
    EXPECT_EQ (chosen, 0) << "the panel stays open";
    EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 460.0f, 0.01f);

    // A damaged file can still be deleted, and the deletion clears the notice about it.
    list().selectRow (19);
    click ("Delete");
    EXPECT_EQ (rowName (19), "Good");
    EXPECT_EQ (says(), "");
}

TEST_F (PresetPanelTest, ReturnInTheNameFieldSaves)
{
    nameField().setText ("Typed");
    // The save after Return arrives through messages, so the test waits up to 2 s for the new row.
    nameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (kelm::hosting::serveMessagesUntil ([&] { return panel.getNumRows() == 20; },
                                                    std::chrono::seconds (2)));
    EXPECT_EQ (rowName (19), "Typed");
}

TEST_F (PresetPanelTest, TheNameFieldTakesNoLongerNameThanAProjectKeeps)
{
    // 300 characters is more than the limit, and the field must keep exactly maxRecordedNameLength
    // of them.
    nameField().insertTextAtCaret (juce::String::repeatedString ("x", 300));
    EXPECT_EQ (nameField().getText().length(), kelm::core::PresetManager::maxRecordedNameLength);
}

TEST_F (PresetPanelTest, ShowingThePanelAgainPicksUpPresetsSavedElsewhere)
{
    // The hidden panel does not list the new file. Showing it again makes it reread the folder.
    panel.setVisible (false);
    presets.savePreset ("From the header");
    EXPECT_EQ (panel.getNumRows(), 19);
    panel.setVisible (true);
    EXPECT_EQ (panel.getNumRows(), 20);
}

TEST_F (PresetPanelTest, EveryControlCanBeNamedByAScreenReader)
{
    // Every direct child must carry a title for screen readers.
    for (auto* child : panel.getChildren())
        EXPECT_FALSE (child->getTitle().isEmpty());
    EXPECT_EQ (rowName (0), presets.getFactoryPresetNames()[0]) << "rows are read by their preset";
}

/** The panel inside a window, as in an editor, where keyboard focus is real. */
using PresetPanelInWindowTest = PresetPanelTest;

TEST_F (PresetPanelInWindowTest, AFailedSaveShowsWhyInThePanelAndKeepsTheTypedName)
{
    // A file stands where the preset folder should be.
    const auto folder = presets.getPresetDirectory();
    // The parent is created first so a plain file can be written at the folder's path, blocking
    // the folder.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    // On the desktop the field can hold real keyboard focus, which the key presses below need.
    panel.addToDesktop (0);
    auto& field = nameField();
    field.grabKeyboardFocus();
    // The name is typed key by key so the field takes it as keyboard input, and then Return asks
    // for the save.
    for (const auto key : juce::String ("Night Bus"))
        field.keyPressed (juce::KeyPress (0, juce::ModifierKeys(), key));
    ASSERT_EQ (field.getText(), "Night Bus");
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    kelm::hosting::serveMessages (std::chrono::milliseconds (50));

    // Only the start of the message is fixed by the test.
    EXPECT_TRUE (says().startsWith ("Could not save \"Night Bus\": the preset folder cannot be made")) << says();
    EXPECT_EQ (field.getText(), "Night Bus");
    EXPECT_EQ (panel.getNumRows(), 19);
    EXPECT_EQ (folder.loadFileAsString(), "in the way");

    // Drawn in the window: the failure's red mark at the line's left.
    const auto image = panel.createComponentSnapshot (panel.getNotice().getBounds(), true, 1.0f);
    // Counts pixels exactly equal to meterClip in the notice's 12 leftmost columns. More than 20
    // means a drawn mark rather than a stray pixel.
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < 12; ++x)
            red += image.getPixelAt (x, y) == theme.meterClip ? 1 : 0;
    EXPECT_GT (red, 20);
    panel.removeFromDesktop();
}

TEST_F (PresetPanelInWindowTest, KeyboardFocusLeavesTheHiddenPanelAndATypingFieldClosesCleanly)
{
    juce::Component window;
    juce::TextButton elsewhere ("elsewhere");
    auto ownedPanel = std::make_unique<PresetPanel> (presets, theme);
    window.setBounds (0, 0, 400, 300);
    elsewhere.setBounds (300, 0, 80, 24);
    ownedPanel->setBounds (0, 0, 290, 260);
    window.addAndMakeVisible (elsewhere);
    window.addChildComponent (*ownedPanel);
    window.addToDesktop (0);
    window.setVisible (true);

    // The traverser lists every component keyboard focus could move to, and none may lie inside
    // the hidden panel.
    auto traverser = window.createKeyboardFocusTraverser();
    for (auto* focusable : traverser->getAllComponents (&window))
        EXPECT_FALSE (ownedPanel->isParentOf (focusable)) << "hidden: " << focusable->getTitle();

    ownedPanel->setVisible (true);
    auto& field = childOf<juce::TextEditor> (*ownedPanel, "Preset-Name");
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    field.insertTextAtCaret ("half typed");

    ownedPanel->setVisible (false);
    // Hiding the panel must take focus out of it, including out of the field that holds half-typed
    // text.
    EXPECT_FALSE (ownedPanel->hasKeyboardFocus (true));

    ownedPanel->setVisible (true);
    field.grabKeyboardFocus();
    // The panel is deleted while its field has focus. Serving messages lets any posted focus
    // change run before the check.
    ownedPanel.reset();
    kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (focused == nullptr || focused == &window || focused == &elsewhere)
        << "focus never points into the deleted panel";
    window.removeFromDesktop();
}
} // namespace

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
        panel.setLookAndFeel (&lookAndFeel);
        panel.setBounds (0, 0, 290, 260);
        panel.onPresetChosen = [this] { ++chosen; };
        panel.setVisible (true);
    }

    ~PresetPanelTest() override { panel.setLookAndFeel (nullptr); }

    juce::ListBox& list() { return childOf<juce::ListBox> (panel, "presets"); }
    juce::TextEditor& nameField() { return childOf<juce::TextEditor> (panel, "Preset-Name"); }

    void click (const juce::String& buttonTitle)
    {
        childOf<juce::Button> (panel, buttonTitle).triggerClick();
        kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    }

    void clickRow (int row)
    {
        list().scrollToEnsureRowIsOnscreen (row);
        auto* rowComponent = list().getComponentAt (list().getRowPosition (row, true).getCentre());
        ASSERT_NE (rowComponent, nullptr);
        ASSERT_EQ (list().getRowNumberOfComponent (rowComponent), row);
        SyntheticMouse (*rowComponent).click (rowComponent->getLocalBounds().getCentre().toFloat());
    }

    void save (const juce::String& typed)
    {
        nameField().setText (typed);
        click ("Save");
    }

    juce::String rowName (int row) { return panel.getNameForRow (row); }

    /** Whether anything is drawn where the "FACTORY" tag goes, right of a short name. */
    bool showsTag (int row)
    {
        juce::Image image (juce::Image::ARGB, 270, 24, true);
        juce::Graphics g (image);
        panel.paintListBoxItem (row, g, 270, 24, false);
        for (int x = 215; x < 262; ++x)
            for (int y = 0; y < 24; ++y)
                if (! image.getPixelAt (x, y).isTransparent())
                    return true;
        return false;
    }

    kelm::core::PresetManager& presets = processor.getPresetManager();
    LookAndFeel lookAndFeel { theme };
    PresetPanel panel { presets, theme };
    int chosen = 0;
};

TEST_F (PresetPanelTest, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (10, 10, 270, 204));
    EXPECT_EQ (nameField().getBounds(), juce::Rectangle<int> (10, 220, 138, 30));
    EXPECT_EQ (childOf<juce::Button> (panel, "Save").getBounds(), juce::Rectangle<int> (154, 220, 60, 30));
    EXPECT_EQ (childOf<juce::Button> (panel, "Delete").getBounds(), juce::Rectangle<int> (220, 220, 60, 30));
}

TEST_F (PresetPanelTest, ItsDropShadeShowsAlongTheBottomInsideItsBounds)
{
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto shade = theme.shadowBase.withAlpha (0.35f);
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
    ASSERT_EQ (panel.getNumRows(), 19);
    for (int row = 0; row < factory.size(); ++row)
        EXPECT_EQ (rowName (row), factory[row]);
    EXPECT_TRUE (showsTag (0));
}

TEST_F (PresetPanelTest, ClickingARowLoadsItsPresetAndClosesThePanel)
{
    const auto row = presets.getFactoryPresetNames().indexOf ("Guitar - Dub Tape");
    clickRow (row);

    EXPECT_EQ (presets.getCurrentPresetName(), "Guitar - Dub Tape");
    EXPECT_NEAR (valueOf (state.parameters, "time"), 460.0f, 0.01f);
    EXPECT_NEAR (valueOf (state.parameters, "feedback"), 68.0f, 0.01f);
    EXPECT_EQ (chosen, 1);
}

TEST_F (PresetPanelTest, SavedPresetIsListedAfterTheFactoryOnesUntilDeleted)
{
    save ("  Lead  ");

    ASSERT_EQ (panel.getNumRows(), 20) << "listed at once";
    EXPECT_EQ (rowName (19), "Lead");
    EXPECT_TRUE (presets.getPresetDirectory().getChildFile ("Lead.kelmpreset").existsAsFile());
    EXPECT_EQ (presets.getCurrentPresetName(), "Lead");
    EXPECT_FALSE (showsTag (19));
    EXPECT_EQ (nameField().getText(), "  Lead  ") << "the typed name stays for the next save";
    EXPECT_TRUE (list().getLocalBounds().contains (list().getRowPosition (19, true))) << "scrolled into view";
    EXPECT_EQ (chosen, 0) << "saving keeps the panel open";

    list().selectRow (19);
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 19);
    EXPECT_FALSE (presets.getPresetDirectory().getChildFile ("Lead.kelmpreset").exists());
    EXPECT_TRUE (presets.getCurrentPresetName().isEmpty());
}

TEST_F (PresetPanelTest, SaveAndDeleteWithNothingToActOnDoNothing)
{
    save ("   ");
    EXPECT_EQ (panel.getNumRows(), 19) << "a blank name is not saved";
    EXPECT_FALSE (presets.getPresetDirectory().exists());

    save ("Keep");
    list().deselectAllRows();
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20) << "no row selected";

    list().selectRow (3);
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20) << "factory presets cannot be deleted";
}

TEST_F (PresetPanelTest, ASecondDeleteNeedsANewSelection)
{
    save ("First");
    save ("Second");
    list().selectRow (19);
    click ("Delete");
    click ("Delete");
    EXPECT_EQ (panel.getNumRows(), 20);
    EXPECT_EQ (rowName (19), "Second") << "the preset that moved up into the deleted row survives";
}

TEST_F (PresetPanelTest, UserPresetNamedLikeAFactoryOneIsListedTwiceAsFactory)
{
    save ("Default");
    ASSERT_EQ (panel.getNumRows(), 20);
    EXPECT_EQ (rowName (19), "Default");
    EXPECT_TRUE (showsTag (19));
}

TEST_F (PresetPanelTest, ReturnInTheNameFieldSaves)
{
    nameField().setText ("Typed");
    nameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (kelm::hosting::serveMessagesUntil ([&] { return panel.getNumRows() == 20; },
                                                    std::chrono::seconds (2)));
    EXPECT_EQ (rowName (19), "Typed");
}

TEST_F (PresetPanelTest, TheNameFieldTakesNoLongerNameThanAProjectKeeps)
{
    nameField().insertTextAtCaret (juce::String::repeatedString ("x", 300));
    EXPECT_EQ (nameField().getText().length(), kelm::core::PresetManager::maxRecordedNameLength);
}

TEST_F (PresetPanelTest, ShowingThePanelAgainPicksUpPresetsSavedElsewhere)
{
    panel.setVisible (false);
    presets.savePreset ("From the header");
    EXPECT_EQ (panel.getNumRows(), 19);
    panel.setVisible (true);
    EXPECT_EQ (panel.getNumRows(), 20);
}

TEST_F (PresetPanelTest, EveryControlCanBeNamedByAScreenReader)
{
    for (auto* child : panel.getChildren())
        EXPECT_FALSE (child->getTitle().isEmpty());
    EXPECT_EQ (rowName (0), presets.getFactoryPresetNames()[0]) << "rows are read by their preset";
}

/** The panel inside a window, as in an editor, where keyboard focus is real. */
using PresetPanelInWindowTest = PresetPanelTest;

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

    auto traverser = window.createKeyboardFocusTraverser();
    for (auto* focusable : traverser->getAllComponents (&window))
        EXPECT_FALSE (ownedPanel->isParentOf (focusable)) << "hidden: " << focusable->getTitle();

    ownedPanel->setVisible (true);
    auto& field = childOf<juce::TextEditor> (*ownedPanel, "Preset-Name");
    field.grabKeyboardFocus();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    field.insertTextAtCaret ("half typed");

    ownedPanel->setVisible (false);
    EXPECT_FALSE (ownedPanel->hasKeyboardFocus (true));

    ownedPanel->setVisible (true);
    field.grabKeyboardFocus();
    ownedPanel.reset();
    kelm::hosting::serveMessages (std::chrono::milliseconds (20));
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (focused == nullptr || focused == &window || focused == &elsewhere)
        << "focus never points into the deleted panel";
    window.removeFromDesktop();
}
} // namespace

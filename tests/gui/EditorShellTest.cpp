/*
 * Tests EditorShell, the frame around a plug-in editor, with a header, bottom bar, preset panel,
 * scrim, tooltip layer and resize corner. Layout is done once in logical 640 x 496 coordinates and
 * scaled as a whole. The first size comes from the ui-scale.txt file or the host's stored
 * editorScale, and the scale is written back after resizing settles and on close.
 * EditorShellInWindowTest puts the editor on the desktop and drives it through WindowMouse and its
 * peer. JUCE then routes clicks and keys as for a user, which exercises the preset panel,
 * tooltips, keyboard focus around bypass and shutdown with open fields or lists.
 * EditorShellLogTest checks, through DiagnosticsSandbox and FreezeWatchdog, that editors are
 * counted across instances.
 */
#include "DiagnosticsSandbox.h"
#include "WidgetFixture.h"
#include "WindowMouse.h"
#include "core/FreezeWatchdog.h"
#include "gui/EditorShell.h"
#include "gui/Knob.h"
#include "gui/PopupSelector.h"
#include "gui/Toggle.h"
#include "hosting/MessageLoop.h"

#include <optional>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;
using kelm::hosting::serveMessages;
using kelm::hosting::serveMessagesUntil;

// Used both as the hinted component's kelmTooltip property and as the mix chip's tooltip.
constexpr auto mixTooltip = "Mix: Dry/Wet 0-100 %";

/** An editor of the delay's size and accent with a few controls of each kind, placed as a
    plug-in editor places them. */
class TestEditor : public EditorShell
{
public:
    // The bounds below are in the content area's logical coordinates; the content area itself
    // starts 56 pixels down in the editor.
    explicit TestEditor (kelm::core::ProcessorBase& processorToEdit)
        : EditorShell (processorToEdit, juce::Colour (0xff4a3fc9), 640, 496)
    {
        knob.setBounds (40, 40, 100, 120);
        selector.setBounds (200, 40, 96, 24);
        pingPong.setBounds (320, 40, 110, 26);
        hinted.setBounds (40, 250, 120, 40);
        // The inner child gets no tooltip of its own, so hovering it should fall back to this
        // parent's text.
        hinted.getProperties().set ("kelmTooltip", mixTooltip);
        inner.setBounds (10, 10, 40, 20);
        hinted.addAndMakeVisible (inner);
        plain.setBounds (300, 250, 120, 40);
        // Only these components go into the content area; inner lives inside hinted.
        for (auto* control : std::initializer_list<juce::Component*> { &knob, &selector, &pingPong, &hinted, &plain })
            content.addAndMakeVisible (control);

        // Gives the bottom bar one chip, which several tests find via childOf<ValueChip>.
        bottomBar.addChip ("mix", "mix", mixTooltip);
    }

    juce::Component& contentArea() { return content; }

    // Member initialisers run after the EditorShell base is built, so processor and theme from the
    // base are ready here.
    Knob knob { processor.getStateManager(), "feedback", "feedback", theme, false, "Feedback", Knob::Size::Medium };
    PopupSelector selector { processor.getStateManager(), "sync", theme, "Sync" };
    Toggle pingPong { processor.getStateManager(), "pingpong", "ping-pong", "Ping-Pong" };
    juce::Component hinted;
    juce::Component inner;
    juce::Component plain;
};

// Depth-first and pre-order: each child is tested before its descendants, and an earlier sibling's
// whole subtree before later siblings. Returns the first match, or nullptr.
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            return typed;
        if (auto* nested = findChild<ComponentType> (*child))
            return nested;
    }
    return nullptr;
}

// Throws rather than returning null, so a missing child fails the test instead of crashing on a
// null reference.
template <typename ComponentType>
ComponentType& childOf (juce::Component& parent)
{
    auto* child = findChild<ComponentType> (parent);
    if (child == nullptr)
        throw std::runtime_error ("no such child");
    return *child;
}

/** Where a component appears in the editor window. */
juce::Rectangle<int> inEditor (juce::Component& editor, juce::Component& component)
{
    // getLocalArea maps through the components' transforms, so a scaled editor yields scaled
    // rectangles while the component's own bounds stay logical.
    return editor.getLocalArea (&component, component.getLocalBounds());
}

class EditorShellTest : public WidgetFixture
{
protected:
    std::unique_ptr<TestEditor> open() { return std::make_unique<TestEditor> (processor); }

    juce::File scaleFile() const
    {
        // The file lives in the fixture's config-home folder, under the company and plug-in
        // subfolders.
        return configHome.folder.getChildFile ("Kelm Audio").getChildFile ("KelmDelay").getChildFile ("ui-scale.txt");
    }

    juce::String scaleFileText() const { return scaleFile().loadFileAsString(); }

    void writeScaleFile (const juce::String& text)
    {
        scaleFile().getParentDirectory().createDirectory();
        // The ASSERT returns only from this helper, not from the calling test.
        ASSERT_TRUE (scaleFile().replaceWithText (text));
    }

    bool fileHoldsSoon (const juce::String& text)
    {
        // Pumps the message loop for up to 3 seconds, since the scale is written by a deferred
        // callback, not during the resize.
        return serveMessagesUntil ([&] { return scaleFileText() == text; }, std::chrono::seconds (3));
    }
};

TEST_F (EditorShellTest, LaysOutInLogicalCoordinatesAndScalesAsAWhole)
{
    auto editor = open();
    for (const auto scale : { 1, 2 })
    {
        editor->setSize (640 * scale, 496 * scale);
        const auto scaled = [scale] (juce::Rectangle<int> r) { return r * scale; };

        // The content area starts below the 56-high header and ends above the 44-high bottom bar:
        // 56 + 396 = 452.
        EXPECT_EQ (inEditor (*editor, editor->contentArea()), scaled ({ 0, 56, 640, 396 })) << scale;
        EXPECT_EQ (inEditor (*editor, childOf<HeaderBar> (*editor)), scaled ({ 0, 0, 640, 56 })) << scale;
        EXPECT_EQ (inEditor (*editor, childOf<BottomBar> (*editor)), scaled ({ 0, 452, 640, 44 })) << scale;
        EXPECT_EQ (inEditor (*editor, childOf<PresetPanel> (*editor)), scaled ({ 175, 62, 290, 260 })) << scale;
        EXPECT_EQ (inEditor (*editor, childOf<EditorShell::Scrim> (*editor)), scaled ({ 0, 56, 640, 396 })) << scale;
        // The knob's logical (40, 40) in the content appears at (40, 96) in the editor.
        EXPECT_EQ (inEditor (*editor, editor->knob), scaled ({ 40, 96, 100, 120 })) << scale;

        // The knob's own bounds never change: scaling is applied to the frame as a whole, not by
        // laying the children out again.
        EXPECT_EQ (editor->knob.getBounds(), juce::Rectangle<int> (40, 40, 100, 120)) << "never laid out again";
        // The 16 x 16 grip sits 2 pixels in from the corner: 640 - 18 = 622 at scale 1.
        EXPECT_EQ (childOf<EditorShell::Corner> (*editor).getBounds(), scaled ({ 640 - 18, 496 - 18, 16, 16 }))
            << "the grip scales with the window";
        // The stored scale follows the window: 640 wide is 1, 1280 wide is 2.
        EXPECT_FLOAT_EQ (state.editorScale.load(), (float) scale);
    }
}

TEST_F (EditorShellTest, TheResizeGripIsDrawnAsLargeAsTheWindowScale)
{
    auto editor = open();
    const auto gripReach = [&editor]
    {
        auto& corner = childOf<EditorShell::Corner> (*editor);
        // The snapshot is taken at scale factor 1.0 with clipping, so its pixels match the grip's
        // bounds in the parent.
        const auto image = corner.createComponentSnapshot (corner.getLocalBounds(), true, 1.0f);
        int left = image.getWidth();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    left = juce::jmin (left, x);
        // The reach counts from the leftmost column holding any non-transparent pixel to the right
        // edge.
        return image.getWidth() - left;
    };

    editor->setSize (640, 496);
    const auto atOne = gripReach();
    editor->setSize (1280, 992);
    EXPECT_GE (atOne, 6);
    // At twice the window size the drawn grip reaches about twice as far, within one pixel.
    EXPECT_NEAR (gripReach(), 2 * atOne, 1);
}

TEST_F (EditorShellTest, InitialSizeComesFromTheScaleFileOrTheStoredScale)
{
    struct Case
    {
        std::optional<juce::String> file;
        float stored;
        int width, height;
    };
    // Width and height are 640 and 496 times the chosen scale. "1.5" gives 960 x 744. The ignored
    // "0.7" falls back to the stored 1.25, giving 800 x 620. "0.745" is clamped to 0.75, giving
    // 480 x 372. Stored values of 0.5 and 3.0 clamp to 0.75 and 2.0.
    const Case cases[] = {
        { "1.5", 1.25f, 960, 744 },        // the file wins over the host's state
        { "0.7", 1.25f, 800, 620 },        // outside 0.74 to 2.01: ignored
        { "3", 1.25f, 800, 620 },
        { "0.745", 1.25f, 480, 372 },      // just below the range's end: clamped into it
        { "2.005", 1.25f, 1280, 992 },
        { "large", 1.25f, 800, 620 },
        { "1.5000\n", 1.0f, 960, 744 },
        { std::nullopt, 0.5f, 480, 372 },
        { std::nullopt, 3.0f, 1280, 992 },
    };

    for (const auto& c : cases)
    {
        // Cleared first so a file from an earlier case cannot decide this one.
        scaleFile().deleteFile();
        if (c.file.has_value())
            writeScaleFile (*c.file);
        state.editorScale = c.stored;

        const auto editor = open();
        const auto what = c.file.value_or ("no file") + ", stored " + juce::String (c.stored);
        EXPECT_EQ (editor->getWidth(), c.width) << what;
        EXPECT_EQ (editor->getHeight(), c.height) << what;
        // For example, at 960 wide the content area ends at 452 * 960 / 640 = 678.
        EXPECT_EQ (inEditor (*editor, editor->contentArea()).getBottom(), juce::roundToInt (452.0f * (float) c.width / 640.0f))
            << what << ": the interface is scaled to the window";
    }
}

TEST (EditorShellScale, OpensAtTheChosenScaleOrTheLargestOfferedOneThatFitsTheScreen)
{
    struct Case
    {
        float chosen;
        int screenWidth, screenHeight;
        float opensAt;
    };
    // On 1366 x 768, 2.0 needs 992 rows and 1.5 needs 744, so 1.5 fits. On 1024 x 600, 1.25 needs
    // 620 rows, so 1.0 at 496 opens. On 800 x 480 even 1.0 needs 496 rows, so the minimum 0.75 is
    // used.
    const Case cases[] = {
        { 2.0f, 1920, 1080, 2.0f },   // 1280 x 992 fits
        { 2.0f, 1366, 768, 1.5f },    // 960 x 744 is the largest that fits a laptop
        { 2.0f, 1280, 992, 2.0f },    // exactly
        { 2.0f, 1280, 991, 1.5f },
        { 1.37f, 1366, 768, 1.37f },  // a dragged size that fits stays
        { 1.37f, 1024, 600, 1.0f },   // never larger than chosen: 1.25 is 620 high
        { 1.0f, 800, 480, 0.75f },    // nothing offered fits: the smallest size the window takes
        { 0.75f, 1366, 768, 0.75f },
    };
    // fittingScale is handed the logical size and the screen area and returns the scale to open
    // at.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (EditorShell::fittingScale (c.chosen, { 640, 496 }, { 0, 0, c.screenWidth, c.screenHeight }),
                         c.opensAt)
            << c.chosen << " on " << c.screenWidth << " x " << c.screenHeight;
}

/** Runs on a laptop's display of its own, 1366 x 768, which its ctest entry starts. */
using EditorShellOnASmallDisplayTest = EditorShellTest;

// Needs that exact display area; on any other the test is skipped.
TEST_F (EditorShellOnASmallDisplayTest, OpensAtAFittingSizeAndKeepsTheRememberedOne)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    if (display->userArea != juce::Rectangle<int> (0, 0, 1366, 768))
        GTEST_SKIP() << "needs a display of 1366 x 768, not " << display->userArea.toString();

    // The chosen 2.0 would be 1280 x 992, too tall for 768 rows, so the editor opens at 960 x 744.
    writeScaleFile ("2.0000");
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 744);
    // The stored scale keeps the chosen 2.0 even though the window opened smaller.
    EXPECT_FLOAT_EQ (state.editorScale.load(), 2.0f) << "the project keeps the choice";
    editor.reset();
    // Closing writes the chosen scale, not the 1.5 actually shown.
    EXPECT_EQ (scaleFileText(), "2.0000") << "and so does every instance's file";

    // A size the user picks on this screen is the new choice.
    editor = open();
    // The header's size menu reports a new choice through this callback.
    childOf<HeaderBar> (*editor).onSizeChosen (1.25f);
    editor.reset();
    EXPECT_EQ (scaleFileText(), "1.2500");
}

TEST_F (EditorShellTest, AFolderInPlaceOfTheScaleFileIsIgnored)
{
    // A folder in the file's place cannot be read as a scale, so the stored 1.5 decides: 640 * 1.5
    // = 960.
    scaleFile().createDirectory();
    state.editorScale = 1.5f;
    EXPECT_EQ (open()->getWidth(), 960);
}

TEST_F (EditorShellTest, TheScaleIsSavedAfterResizingSettlesAndOnClose)
{
    auto editor = open();
    // Even an unchanged scale is written once, shortly after opening.
    ASSERT_TRUE (fileHoldsSoon ("1.0000")) << "written once after opening";

    childOf<HeaderBar> (*editor).onSizeChosen (1.25f);
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 620);
    EXPECT_FLOAT_EQ (state.editorScale.load(), 1.25f);
    // Right after the resize the file still holds the old value; the write waits until resizing
    // settles.
    EXPECT_EQ (scaleFileText(), "1.0000") << "not on every resize step";
    EXPECT_TRUE (fileHoldsSoon ("1.2500"));

    editor->setSize (960, 744);
    editor.reset();
    // 960 wide is scale 1.5, written during destruction without waiting.
    EXPECT_EQ (scaleFileText(), "1.5000") << "closing writes the current size at once";

    state.editorScale = 1.0f;
    // The file's 1.5 wins over the stored 1.0.
    EXPECT_EQ (open()->getWidth(), 960) << "the next editor opens at the remembered size";
}

TEST_F (EditorShellTest, SizeChoicesStayWithinTheLimitsAndProportions)
{
    auto editor = open();
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.75 and 2.0 times the logical 640 x 496, with the aspect ratio fixed to it.
    EXPECT_EQ (constrainer->getMinimumWidth(), 480);
    EXPECT_EQ (constrainer->getMinimumHeight(), 372);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1280);
    EXPECT_EQ (constrainer->getMaximumHeight(), 992);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 640.0 / 496.0);
    EXPECT_TRUE (editor->isResizable());

    // Each scale offered by the header's menu sets the window to that multiple of 640 x 496.
    for (const auto& [scale, width, height] : { std::tuple { 1.0f, 640, 496 }, std::tuple { 1.25f, 800, 620 },
                                                std::tuple { 1.5f, 960, 744 }, std::tuple { 2.0f, 1280, 992 } })
    {
        childOf<HeaderBar> (*editor).onSizeChosen (scale);
        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_EQ (editor->getHeight(), height);
    }
}

TEST_F (EditorShellTest, TheScrimDimsTheContentWhileBypassed)
{
    // Bypass is set before opening, so the scrim must pick up the state at construction.
    setValue (state.parameters, "bypass", 1.0f);
    auto editor = open();
    auto& scrim = childOf<EditorShell::Scrim> (*editor);
    EXPECT_TRUE (scrim.isVisible()) << "shows the bypass state the editor opens with";
    // The scrim covers only the content area, leaving header and bottom bar undimmed.
    EXPECT_EQ (scrim.getBounds(), editor->contentArea().getBounds()) << "header and bottom bar stay undimmed";

    setValue (state.parameters, "bypass", 0.0f);
    EXPECT_FALSE (scrim.isVisible());
    const auto knobArea = inEditor (*editor, editor->knob);
    const auto chipArea = inEditor (*editor, childOf<ValueChip> (childOf<BottomBar> (*editor)));
    const auto knobActive = editor->createComponentSnapshot (knobArea);
    const auto chipActive = editor->createComponentSnapshot (chipArea);

    setValue (state.parameters, "bypass", 1.0f);
    EXPECT_TRUE (scrim.isVisible());
    // A pixel inside the knob changes once the scrim dims it.
    EXPECT_NE (editor->createComponentSnapshot (knobArea).getPixelAt (50, 60), knobActive.getPixelAt (50, 60));
    // A pixel inside the chip stays identical because the bottom bar lies outside the scrim.
    EXPECT_EQ (editor->createComponentSnapshot (chipArea).getPixelAt (33, 11), chipActive.getPixelAt (33, 11))
        << "the bottom bar is not covered";
}

TEST_F (EditorShellTest, EveryControlOfTheFrameIsNamedForScreenReaders)
{
    auto editor = open();
    // Held in a std::function so the lambda can call itself for each child's children.
    std::function<void (juce::Component&)> check = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // Buttons, value chips and round toggles count as controls and must carry a non-empty
            // title.
            const auto isControl = dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<ValueChip*> (child) != nullptr
                                   || dynamic_cast<RoundToggle*> (child) != nullptr;
            EXPECT_TRUE (! isControl || child->getTitle().isNotEmpty())
                << typeid (*child).name() << " at " << child->getBounds().toString();
            check (*child);
        }
    };
    // Only the frame's own parts are walked, not the controls TestEditor adds to its content area.
    for (auto* frame : std::initializer_list<juce::Component*> { &childOf<HeaderBar> (*editor), &childOf<BottomBar> (*editor),
                                                                 &childOf<PresetPanel> (*editor) })
        check (*frame);
    EXPECT_EQ (childOf<ValueChip> (childOf<BottomBar> (*editor)).getTitle(), "mix") << "a chip is named by its caption";
}

/** The editor in a window of its own, driven through the window as the pointer drives it, so
    that JUCE decides which component the mouse enters or clicks. */
class EditorShellInWindowTest : public EditorShellTest
{
protected:
    // Adding to the desktop creates a peer, so mouse events and key presses are dispatched by JUCE
    // as in a real window.
    EditorShellInWindowTest()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~EditorShellInWindowTest() override
    {
        // A test may already have destroyed the editor itself.
        if (editor != nullptr)
            editor->removeFromDesktop();
    }

    void moveOnto (juce::Component& component) { mouse.moveTo (mouse.centreOf (component)); }
    void click (juce::Point<float> at) { mouse.click (at); }
    void click (juce::Component& component) { mouse.click (mouse.centreOf (component)); }

    juce::Button& headerButton (const juce::String& title)
    {
        for (auto* child : header.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getTitle() == title)
                return *button;
        throw std::runtime_error (("no header button " + title).toStdString());
    }

    bool tooltipHidesSoon()
    {
        return serveMessagesUntil ([this] { return ! tooltips.isVisible(); }, std::chrono::seconds (2));
    }

    // Members are initialised in declaration order, so the editor must come first: header, panel,
    // tooltips and mouse all look it up or hold it.
    std::unique_ptr<TestEditor> editor = open();
    HeaderBar& header = childOf<HeaderBar> (*editor);
    PresetPanel& panel = childOf<PresetPanel> (*editor);
    TooltipLayer& tooltips = childOf<TooltipLayer> (*editor);
    kelm::test::WindowMouse mouse { *editor };
};

TEST_F (EditorShellInWindowTest, ThePresetPanelClosesOnAClickOutsideItAndTheHeader)
{
    auto& presetButton = headerButton ("default");
    click (presetButton);
    ASSERT_TRUE (panel.isVisible());

    click (editor->knob);
    EXPECT_FALSE (panel.isVisible()) << "a click on a control closes it";

    click (presetButton);
    ASSERT_TRUE (panel.isVisible());
    // Four pixels inside the panel's top-left corner, within the panel but clear of its rows.
    click (inEditor (*editor, panel).getTopLeft().toFloat() + juce::Point<float> (4.0f, 4.0f));
    EXPECT_TRUE (panel.isVisible()) << "a click inside keeps it open";
    click (headerButton ("help"));
    EXPECT_TRUE (panel.isVisible()) << "so does a click in the header";

    click (presetButton);
    EXPECT_FALSE (panel.isVisible()) << "the preset button toggles it";

    click (presetButton);
    // Sixty pixels in and 20 down from the panel's top-left lands on the first preset row, which
    // the last check expects to become the current preset.
    const auto firstRow = inEditor (*editor, panel).getTopLeft().toFloat() + juce::Point<float> (60.0f, 20.0f);
    click (firstRow);
    EXPECT_FALSE (panel.isVisible()) << "choosing a preset closes it";
    EXPECT_EQ (processor.getPresetManager().getCurrentPresetName(), processor.getPresetManager().getAllPresetNames()[0]);
}

TEST_F (EditorShellInWindowTest, KeyboardFocusNeverStaysInTheClosedPanel)
{
    click (headerButton ("default"));
    ASSERT_TRUE (panel.isVisible());
    // Opening the panel must leave keyboard focus where it was.
    EXPECT_FALSE (panel.hasKeyboardFocus (true)) << "opening the panel does not take the keyboard";

    auto& field = childOf<juce::TextEditor> (panel);
    click (field);
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    field.insertTextAtCaret ("half typed");

    // The plain component takes no keys; clicking it must close the panel and move focus out of
    // its text field.
    click (editor->plain);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.hasKeyboardFocus (true));
}

TEST_F (EditorShellInWindowTest, HoveringAControlAsksForItsTooltip)
{
    moveOnto (editor->knob);
    // Checked immediately after the move, before any hover delay can pass.
    EXPECT_FALSE (tooltips.isVisible()) << "not before the hover delay";
    EXPECT_TRUE (serveMessagesUntil ([this] { return tooltips.isVisible(); }, std::chrono::seconds (2)));
    EXPECT_EQ (tooltips.getShownText(), "Feedback");

    moveOnto (editor->inner);
    // inner has no tooltip, so its parent's kelmTooltip is shown.
    EXPECT_EQ (tooltips.getShownText(), mixTooltip) << "a control without a tooltip shows its parent's";

    moveOnto (editor->plain);
    EXPECT_TRUE (tooltipHidesSoon()) << "nothing to show: hidden after a moment";

    click (headerButton ("help"));
    auto& mixChip = childOf<ValueChip> (childOf<BottomBar> (*editor));
    moveOnto (mixChip);
    // In help mode the tooltip is visible right after the move, with no waiting.
    EXPECT_TRUE (tooltips.isVisible()) << "help mode shows tooltips at once";
    EXPECT_EQ (tooltips.getShownText(), mixTooltip);

    moveOnto (editor->knob);
    ASSERT_EQ (tooltips.getShownText(), "Feedback");
    click (editor->knob);
    EXPECT_TRUE (tooltipHidesSoon()) << "a click hides the tooltip";
}

TEST_F (EditorShellInWindowTest, ControlsUnderTheScrimAndTheBarsStayUsableWhileBypassed)
{
    setValue (state.parameters, "bypass", 1.0f);
    auto& scrim = childOf<EditorShell::Scrim> (*editor);
    ASSERT_TRUE (scrim.isVisible());

    click (editor->pingPong);
    // The scrim lets the click through to the dimmed toggle.
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "pingpong"), 1.0f) << "the dimmed control still takes the click";

    // The first RoundToggle found in the editor is the bypass switch.
    click (childOf<RoundToggle> (*editor));
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 0.0f);
    EXPECT_FALSE (scrim.isVisible());
}

TEST_F (EditorShellInWindowTest, AnOpenTextFieldClosesCleanlyWithTheEditor)
{
    auto& chip = childOf<ValueChip> (childOf<BottomBar> (*editor));
    click (chip);
    auto* field = findChild<juce::TextEditor> (chip);
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (field->hasKeyboardFocus (false));
    // The field holds an uncommitted "80" when the editor closes.
    field->insertTextAtCaret ("80");

    const auto mix = valueOf (state.parameters, "mix");
    editor->removeFromDesktop();
    editor.reset();
    // Pumps pending messages so any callbacks from the destroyed editor and its field run before
    // the checks.
    serveMessages();
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), mix) << "a half-typed value is not applied by closing";
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
}

TEST_F (EditorShellInWindowTest, TheBypassSwitchTakesSpaceAndReturnOnceTheKeyboardReachesIt)
{
    auto& bypass = childOf<RoundToggle> (*editor);
    // Key presses go through the peer, as the host delivers them.
    const auto press = [this] (int key) { editor->getPeer()->handleKeyPress (juce::KeyPress (key)); };

    click (bypass);
    ASSERT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 1.0f);
    EXPECT_FALSE (bypass.hasKeyboardFocus (false)) << "a click does not take the keyboard";
    click (bypass);

    bypass.grabKeyboardFocus(); // as Tab brings it there
    // Space switches bypass on, and Return switches it off again.
    press (juce::KeyPress::spaceKey);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 1.0f);
    press (juce::KeyPress::returnKey);
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 0.0f);
}

// The keyboard reaches the bypass switch only on purpose: a click beside it, on something that
// takes no keys, or a closing text field would otherwise hand it over, and the next Space,
// meant for the host's transport, would flip bypass.
TEST_F (EditorShellInWindowTest, ClicksAroundTheBypassSwitchNeverHandItTheKeyboard)
{
    auto& bypass = childOf<RoundToggle> (*editor);
    auto& bar = childOf<BottomBar> (*editor);
    auto& chip = childOf<ValueChip> (bar);
    const auto spaceLeavesBypassAlone = [&] (const char* after)
    {
        const auto before = valueOf (state.parameters, "bypass");
        editor->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
        EXPECT_FALSE (bypass.hasKeyboardFocus (false)) << after;
        EXPECT_FLOAT_EQ (valueOf (state.parameters, "bypass"), before) << after;
    };

    // The bar's centre holds no component, so the click lands on the bar itself.
    click (inEditor (*editor, bar).toFloat().getCentre());
    spaceLeavesBypassAlone ("a click on the bar");

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        // Waiting 600 ms between chip clicks keeps JUCE from taking the second click as a
        // double-click.
        serveMessages (std::chrono::milliseconds (600)); // the clicks make no double-click
        click (chip);
        auto* field = findChild<juce::TextEditor> (chip);
        ASSERT_NE (field, nullptr);
        field->insertTextAtCaret ("60");
        // Return commits the typed 60; Escape abandons it. After the loop, mix is 60 from the
        // Return pass.
        editor->getPeer()->handleKeyPress (juce::KeyPress (key));
        serveMessages();
        spaceLeavesBypassAlone (key == juce::KeyPress::returnKey ? "a value typed into the chip" : "typing abandoned");
    }
    EXPECT_FLOAT_EQ (valueOf (state.parameters, "mix"), 60.0f);

    // Clicking the switch toggles it but must not hand it the keyboard either.
    click (bypass);
    ASSERT_FLOAT_EQ (valueOf (state.parameters, "bypass"), 1.0f);
    spaceLeavesBypassAlone ("a click on the switch itself");
}

TEST_F (EditorShellInWindowTest, AnOpenListClosesCleanlyWithTheEditor)
{
    click (editor->selector);
    // Clicking the selector opens its list as a modal component.
    ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);

    editor->removeFromDesktop();
    editor.reset();
    serveMessages();
    // After the editor is destroyed and messages are served, no modal component may remain.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing left to block the host's window";
}

int countLines (const DiagnosticsSandbox& sandbox, const std::string& text)
{
    const auto lines = sandbox.rawLines ("KelmDelay");
    return (int) std::count_if (lines.begin(), lines.end(),
                                [&] (const std::string& line) { return line.find (text) != std::string::npos; });
}

/** Each case runs in a process of its own, so the log starts with these processors. */
class EditorShellLogTest : public testing::Test
{
protected:
    std::vector<std::string> editorLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : sandbox.logLines ("KelmDelay"))
            if (line.message.rfind ("editor ", 0) == 0)
                lines.push_back (line.message);
        return lines;
    }

    // Declared before the processors, so the sandbox is set up before their constructors log and
    // outlives their destructors.
    DiagnosticsSandbox sandbox;
    kelm::plugins::kelmdelay::Processor first;
    kelm::plugins::kelmdelay::Processor second;
};

TEST_F (EditorShellLogTest, OpeningAndClosingAreCountedAcrossInstances)
{
    auto& diagnostics = kelm::core::FreezeWatchdog::instance();
    // Zeroed so a later non-zero value proves the editor's constructor stored a UI heartbeat.
    diagnostics.uiHeartbeat = 0;

    auto firstEditor = std::make_unique<TestEditor> (first);
    EXPECT_GT (diagnostics.uiHeartbeat.load(), 0u) << "the UI proves it is alive from the start";
    const auto secondEditor = std::make_unique<TestEditor> (second);
    // The open count is shared by both processors' editors.
    EXPECT_EQ (diagnostics.openEditorCount.load(), 2);
    firstEditor.reset();
    EXPECT_EQ (diagnostics.openEditorCount.load(), 1);

    // OPEN is followed by two spaces so its count lines up with CLOSE.
    const std::vector<std::string> expected { "editor OPEN  (now 1)", "editor OPEN  (now 2)", "editor CLOSE (now 1)" };
    EXPECT_EQ (editorLines(), expected);
}

TEST_F (EditorShellLogTest, ReopeningTheEditorKeepsTheTypefaceCache)
{
    // An editor is opened and destroyed at once, leaving the cache handle on the processor.
    std::make_unique<TestEditor> (first).reset();
    EXPECT_NE (first.typefaceCacheRef, nullptr);
    const auto held = first.typefaceCacheRef;
    std::make_unique<TestEditor> (first).reset();
    EXPECT_EQ (first.typefaceCacheRef, held) << "the first editor's handle stays";

    // Two editors on one processor build the typeface cache only once.
    EXPECT_EQ (countLines (sandbox, "typeface cache BUILD"), 1);
}
} // namespace

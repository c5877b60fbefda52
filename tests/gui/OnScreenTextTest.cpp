/*
 * Checks every user-facing text of the delay editor and of a separate bottom bar built for a
 * processor with a delta switch. One test gathers texts from the component trees, the settings
 * menu, the parameters and the preset names, and checks the German spellings. The other paints the
 * editor in several states through a glyph recorder: plain, with each tooltip shown, with the
 * preset panel open and with the popup selector clicked. It matches each drawn glyph's typeface to
 * an embedded TTF, checks that the glyph exists there, and finally checks that every non-space
 * tooltip character was drawn.
 */
#include "ComponentSearch.h"
#include "DeltaProcessor.h"
#include "FontFile.h"
#include "GlyphRecorder.h"
#include "SyntheticMouse.h"
#include "WidgetFixture.h"
#include "gui/BottomBar.h"
#include "gui/HeaderBar.h"
#include "gui/PopupSelector.h"
#include "gui/PresetPanel.h"
#include "gui/TooltipLayer.h"
#include "gui/kelm_Typography.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace
{
using namespace kelm::gui;
using namespace kelm::test;

/** The texts a component and everything inside it show or give a screen reader. */
void collectTexts (juce::Component& component, juce::StringArray& texts)
{
    // Includes the kelmTooltip property next to the standard accessibility texts. Empty strings
    // are added freely here and removed in allTexts.
    texts.addArray ({ component.getTitle(), component.getDescription(), component.getHelpText(),
                      component.getProperties()["kelmTooltip"].toString() });
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        texts.addArray ({ button->getButtonText(), button->getTooltip() });
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        texts.add (label->getText());
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        texts.addArray ({ editor->getText(), editor->getTextToShowWhenEmpty() });
    for (auto* child : component.getChildren())
        collectTexts (*child, texts);
}

// Visits a parent before its children, and only components whose kelmTooltip property is
// non-empty.
void forEachTooltip (juce::Component& root, const std::function<void (juce::Component&, const juce::String&)>& visit)
{
    if (const auto text = root.getProperties()["kelmTooltip"].toString(); text.isNotEmpty())
        visit (root, text);
    for (auto* child : root.getChildren())
        forEachTooltip (*child, visit);
}

/** The delay's editor as the host opens it, beside the bottom bar of a plug-in of the family
    that has a delta switch, framed with a tooltip layer as an editor frames it. */
class OnScreenTextTest : public WidgetFixture
{
protected:
    OnScreenTextTest()
    {
        deltaFrame.setSize (640, 200);
        deltaFrame.addAndMakeVisible (deltaBar);
        // addChildComponent leaves the tooltip layer hidden until a tooltip is requested.
        deltaFrame.addChildComponent (deltaTooltips);
        deltaBar.setBounds (0, 156, 640, 44);
    }

    void SetUp() override
    {
        editor.reset (processor.createEditorIfNeeded());
        // An ASSERT in SetUp ends the test before its body runs when no editor is created.
        ASSERT_NE (editor, nullptr);
    }

    /** Every text that the editor or the delta frame shows or gives a screen reader, the
        settings menu, the parameters' names and choices, and the preset names. */
    juce::StringArray allTexts()
    {
        juce::StringArray texts;
        collectTexts (*editor, texts);
        collectTexts (deltaFrame, texts);
        auto menu = the<HeaderBar> (*editor).createSettingsMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text);
        for (auto* parameter : processor.getParameters())
        {
            // 1024 characters is enough for full, untruncated parameter names.
            texts.add (parameter->getName (1024));
            texts.addArray (parameter->getAllValueStrings());
        }
        texts.addArray (processor.getPresetManager().getAllPresetNames());
        texts.removeEmptyStrings();
        // The removal of duplicates is case-sensitive, so spellings that differ only in case are
        // all kept and checked.
        texts.removeDuplicates (false);
        return texts;
    }

    void paint (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        // Each call appends to drawn, so glyphs from every painted state are collected into one
        // list.
        component.paintEntireComponent (g, true);
        drawn.insert (drawn.end(), recorder.drawnGlyphs().begin(), recorder.drawnGlyphs().end());
    }

    /** Each tooltip in turn, shown over the control that carries it. */
    void paintEachTooltip (juce::Component& root, TooltipLayer& tooltips)
    {
        tooltips.toggleInstant();
        forEachTooltip (root, [&] (juce::Component& control, const juce::String& text) {
            tooltips.requestTooltip (control, text);
            // An ASSERT inside the lambda returns only from the lambda: on a mismatch this tooltip
            // is not painted, but the walk goes on to the next one.
            ASSERT_EQ (tooltips.getShownText(), text);
            // Repaints the whole root with this tooltip showing, so its glyphs are recorded in
            // context.
            paint (root);
        });
        tooltips.toggleInstant();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    DeltaProcessor deltaProcessor;
    juce::Component deltaFrame;
    BottomBar deltaBar { deltaProcessor, theme };
    TooltipLayer deltaTooltips { theme };
    std::vector<GlyphRecorder::DrawnGlyph> drawn;
};

TEST_F (OnScreenTextTest, GermanWordsAreWrittenWithTheirUmlauts)
{
    struct Word
    {
        const char* inAscii;
        const char* spelled;
    };
    // Every word with an umlaut or a sharp s that the editors show.
    const Word words[] { { "Verzoegerung", "Verzögerung" },
                         { "Rueckkopplung", "Rückkopplung" },
                         { "fuer", "für" },
                         { "hoeren", "hören" } };

    const auto texts = allTexts();
    for (const auto& word : words)
    {
        // The spelled forms are UTF-8 literals and must be decoded as UTF-8 to compare with
        // juce::String texts.
        const juce::String spelled (juce::CharPointer_UTF8 (word.spelled));
        EXPECT_TRUE (std::any_of (texts.begin(), texts.end(), [&] (const auto& text) { return text.contains (spelled); }))
            << word.spelled << " is shown nowhere";
        for (const auto& text : texts)
            EXPECT_FALSE (text.containsIgnoreCase (word.inAscii)) << text;
    }
}

// The settings menu is left out: JUCE draws it in its own look, in an installed face.
TEST_F (OnScreenTextTest, EveryDrawnCharacterHasAGlyphInTheEmbeddedFaceThatDrawsIt)
{
    paint (*editor);
    paintEachTooltip (*editor, the<TooltipLayer> (*editor));
    paintEachTooltip (deltaFrame, deltaTooltips);

    auto& presets = the<PresetPanel> (*editor);
    // The preset panel is shown for one paint and then hidden again, so later paints see the
    // editor as before.
    presets.setVisible (true);
    paint (*editor);
    presets.setVisible (false);

    auto& sync = the<PopupSelector> (*editor);
    // Clicking the selector's centre opens it, so the next paint records what it shows.
    SyntheticMouse (sync).click (sync.getLocalBounds().getCentre().toFloat());
    paint (*editor);

    std::vector<std::unique_ptr<FontFile>> embeddedFaces;
    for (const auto& resource : embeddedResources())
        if (juce::String (resource.fileName).endsWithIgnoreCase (".ttf"))
            embeddedFaces.push_back (std::make_unique<FontFile> (resource.data, (size_t) resource.size));
    // Matches on family and style name. nullptr means the glyph came from an installed face rather
    // than an embedded one.
    const auto embeddedFaceOf = [&] (const juce::Typeface& typeface) -> const FontFile* {
        for (const auto& face : embeddedFaces)
            if (face->family() == typeface.getName() && face->style() == typeface.getStyle())
                return face.get();
        return nullptr;
    };

    std::set<juce::juce_wchar> drawnCharacters;
    for (const auto& glyph : drawn)
    {
        const auto shown = juce::String::charToString (glyph.character);
        // A glyph without a typeface stops the test, since its face cannot be looked up.
        ASSERT_NE (glyph.typeface, nullptr) << shown;
        const auto* face = embeddedFaceOf (*glyph.typeface);
        ASSERT_NE (face, nullptr) << shown << " drawn in the installed face " << glyph.typeface->getName() << " "
                                  << glyph.typeface->getStyle();
        EXPECT_TRUE (face->hasGlyphFor (glyph.character))
            << shown << " (U+" << juce::String::toHexString ((int) glyph.character) << ") is not in " << face->family()
            << " " << face->style();
        drawnCharacters.insert (glyph.character);
    }

    // The tooltips were drawn, letter for letter.
    for (auto* root : { static_cast<juce::Component*> (editor.get()), &deltaFrame })
        forEachTooltip (*root, [&] (juce::Component&, const juce::String& text) {
            for (const auto character : text)
            {
                // Whitespace is not required to appear among the drawn glyphs.
                if (juce::CharacterFunctions::isWhitespace (character))
                    continue;
                // drawnCharacters is a set, so a drawn character counts exactly 1.
                EXPECT_EQ (drawnCharacters.count (character), 1u) << juce::String::charToString (character) << " of " << text;
            }
        });
}
} // namespace

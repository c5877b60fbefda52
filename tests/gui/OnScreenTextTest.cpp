#include "ComponentSearch.h"
#include "DeltaProcessor.h"
#include "WidgetFixture.h"
#include "gui/BottomBar.h"
#include "gui/HeaderBar.h"

#include <algorithm>
#include <memory>

namespace
{
using namespace kelm::gui;
using namespace testing_support;

/** The texts a component and everything inside it show or give a screen reader. */
void collectTexts (juce::Component& component, juce::StringArray& texts)
{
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

/** The delay's editor as the host opens it, beside the bottom bar of a plug-in of the family
    that has a delta switch. */
class OnScreenTextTest : public WidgetFixture
{
protected:
    OnScreenTextTest()
    {
        deltaFrame.setSize (640, 200);
        deltaFrame.addAndMakeVisible (deltaBar);
        deltaBar.setBounds (0, 156, 640, 44);
    }

    void SetUp() override
    {
        editor.reset (processor.createEditorIfNeeded());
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
            texts.add (parameter->getName (1024));
            texts.addArray (parameter->getAllValueStrings());
        }
        texts.addArray (processor.getPresetManager().getAllPresetNames());
        texts.removeEmptyStrings();
        texts.removeDuplicates (false);
        return texts;
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    DeltaProcessor deltaProcessor;
    juce::Component deltaFrame;
    BottomBar deltaBar { deltaProcessor, theme };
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
        const juce::String spelled (juce::CharPointer_UTF8 (word.spelled));
        EXPECT_TRUE (std::any_of (texts.begin(), texts.end(), [&] (const auto& text) { return text.contains (spelled); }))
            << word.spelled << " is shown nowhere";
        for (const auto& text : texts)
            EXPECT_FALSE (text.containsIgnoreCase (word.inAscii)) << text;
    }
}
} // namespace

/*
 * Opens the delay's Editor on this processor. The host owns the returned editor.
 */
#include "ProcessorWithEditor.h"

#include "plugins/delay/editor/Editor.h"

namespace kelm::plugins::kelmdelay
{
bool ProcessorWithEditor::hasEditor() const { return true; }

juce::AudioProcessorEditor* ProcessorWithEditor::createEditor()
{
    return new Editor (*this);
}
} // namespace kelm::plugins::kelmdelay

#include "Editor.h"
#include "Processor.h"

// Defined beside the editor rather than in Processor.cpp, which stays free of the GUI toolkit.
namespace kelm::plugins::kelmdelay
{
juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace kelm::plugins::kelmdelay

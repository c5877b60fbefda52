#include "ProcessorWithEditor.h"

// Called by JUCE's plug-in wrapper whenever the host instantiates the audio component.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kelm::plugins::kelmdelay::ProcessorWithEditor();
}

#pragma once

#include "plugins/delay/processor/Processor.h"

namespace kelm::plugins::kelmdelay
{
/** The delay as the plug-in ships it: the processor, which opens its editor. It lives in the
    editor library, so only what shows the editor (the plug-in, the editor tests and benchmark)
    links the GUI toolkit; the engine, its tests and the fuzzers build without it. */
class ProcessorWithEditor final : public Processor
{
public:
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
};
} // namespace kelm::plugins::kelmdelay

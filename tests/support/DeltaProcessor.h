#pragma once

#include "core/ProcessorBase.h"

namespace kelm::test
{
/** A plug-in of the family that, unlike the delay, has a "delta" switch. */
class DeltaProcessor : public kelm::core::ProcessorBase
{
public:
    DeltaProcessor()
        : ProcessorBase ({ "Deltaplug", "2.1.0", 1, false }, makeLayout(), {})
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "delta", 1 }, "Delta", false));
        return layout;
    }

    void prepareDsp (double, int) override {}
    void processDsp (juce::AudioBuffer<float>&) override {}
};
} // namespace kelm::test

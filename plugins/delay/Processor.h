#pragma once

#include "core/ProcessorBase.h"

#include <array>
#include <atomic>

namespace kelm::plugins::kelmdelay
{
/** The delay plug-in: binds its engine to the parameter tree's raw values once, so the audio
    thread never looks a parameter up. */
class Processor : public kelm::core::ProcessorBase
{
public:
    Processor();
    ~Processor() override;

    juce::AudioProcessorEditor* createEditor() override;

protected:
    void prepareDsp (double sampleRate, int maxBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& buffer) override;

private:
    struct RawParameters
    {
        std::atomic<float>* time;
        std::atomic<float>* sync;
        std::atomic<float>* feedback;
        std::atomic<float>* tone;
        std::atomic<float>* pingpong;
        std::atomic<float>* mix;
    };

    RawParameters raw;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace kelm::plugins::kelmdelay

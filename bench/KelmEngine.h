#pragma once

#include "Scenario.h"
#include "plugins/delay/Processor.h"

namespace kelm::bench
{
/** The shipping processor, driven through processBlock like a host does. Settings go straight
    into the parameters' raw values, which is all a host automation change amounts to for the
    audio thread. */
class KelmEngine : public Engine
{
public:
    KelmEngine (double sampleRate, int blockSize);
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) override;

private:
    kelm::plugins::kelmdelay::Processor processor;
    std::atomic<float>& time;
    std::atomic<float>& feedback;
    std::atomic<float>& tone;
    std::atomic<float>& mix;
    std::atomic<float>& pingpong;
    juce::MidiBuffer midi;
};
} // namespace kelm::bench

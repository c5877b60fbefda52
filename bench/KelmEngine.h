#pragma once

#include "Scenario.h"

namespace kelm::bench
{
/** The shipping echo engine, driven directly with each block's settings. */
class KelmEngine : public Engine
{
public:
    explicit KelmEngine (double sampleRate);
    void process (juce::AudioBuffer<float>& buffer, const Settings& settings) override;

private:
    kelm::plugins::kelmdelay::DelayEngine engine;
};
} // namespace kelm::bench

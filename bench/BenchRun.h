#pragma once

#include "Scenario.h"

namespace kelm::bench
{
constexpr double benchSampleRate = 48000.0;
constexpr int benchBlockSize = 512;

/** One engine fed with noise block after block, warmed up until its lines are full. */
class BenchRun
{
public:
    BenchRun (bool stockEngine, Scenario scenario);

    /** Processes the next block of benchBlockSize stereo frames. */
    void processBlock();

private:
    std::unique_ptr<Engine> engine;
    Scenario scenario;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> work;
    int block = 0;
};
} // namespace kelm::bench

#pragma once

#include "plugins/delay/dsp/DelayEngine.h"

#include <memory>

namespace kelm::bench
{
enum class Scenario
{
    steadyState, // fixed settings, the read positions at rest
    crossfade,   // the time jumps every block, so a crossfade always runs and another waits
    pingPong,    // fixed settings with ping-pong on
    loudTail,    // 20 ms, feedback 95 %, tone 500 Hz, noise in
    quietTail    // as loudTail, but the input silent for long enough that the tail has died
};

/** One block's settings: the parameters' defaults unless the scenario moves them. */
using Settings = kelm::plugins::kelmdelay::DelayEngine::Settings;

Settings settingsFor (Scenario scenario, int block);

/** A stereo delay engine as the benchmarks drive it: one block at a time, settings per block. */
class Engine
{
public:
    virtual ~Engine() = default;
    virtual void process (juce::AudioBuffer<float>& buffer, const Settings& settings) = 0;
};

std::unique_ptr<Engine> makeKelmEngine (double sampleRate, int blockSize);
std::unique_ptr<Engine> makeStockEngine (double sampleRate, int blockSize);
} // namespace kelm::bench

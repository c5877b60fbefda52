#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace kelm::bench
{
enum class Scenario
{
    steadyState, // fixed settings, the read positions at rest
    crossfade,   // the time jumps every block, so a crossfade always runs and another waits
    pingPong     // fixed settings with ping-pong on
};

/** What a host would set for one block, in the parameters' own units. */
struct Settings
{
    float timeMs = 350.0f;
    float feedbackPercent = 35.0f;
    float toneHz = 8000.0f;
    float mixPercent = 25.0f;
    bool pingPong = false;
};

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

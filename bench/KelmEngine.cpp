/*
 * Adapts DelayEngine to the benchmarks' Engine interface: it is prepared once at the sample rate
 * with default settings, then handed each block's settings.
 */
#include "KelmEngine.h"

namespace kelm::bench
{
KelmEngine::KelmEngine (double sampleRate) { engine.prepare (sampleRate, Settings {}); }

void KelmEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings) { engine.process (buffer, settings); }

std::unique_ptr<Engine> makeKelmEngine (double sampleRate, int)
{
    return std::make_unique<KelmEngine> (sampleRate);
}
} // namespace kelm::bench

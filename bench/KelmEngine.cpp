#include "KelmEngine.h"

#include "plugins/delay/ParameterLayout.h"

namespace kelm::bench
{
namespace ids = kelm::plugins::kelmdelay::params::ids;

namespace
{
    std::atomic<float>& rawValue (kelm::plugins::kelmdelay::Processor& processor, const char* id)
    {
        return *processor.getStateManager().parameters.getRawParameterValue (id);
    }
} // namespace

KelmEngine::KelmEngine (double sampleRate, int blockSize)
    : time (rawValue (processor, ids::time)),
      feedback (rawValue (processor, ids::feedback)),
      tone (rawValue (processor, ids::tone)),
      mix (rawValue (processor, ids::mix)),
      pingpong (rawValue (processor, ids::pingpong))
{
    processor.prepareToPlay (sampleRate, blockSize);
}

void KelmEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings)
{
    time.store (settings.timeMs);
    feedback.store (settings.feedbackPercent);
    tone.store (settings.toneHz);
    mix.store (settings.mixPercent);
    pingpong.store (settings.pingPong ? 1.0f : 0.0f);
    processor.processBlock (buffer, midi);
}

std::unique_ptr<Engine> makeKelmEngine (double sampleRate, int blockSize)
{
    return std::make_unique<KelmEngine> (sampleRate, blockSize);
}
} // namespace kelm::bench

/*
 * Builds the delay processor from its info, parameter layout and factory presets, and runs each
 * audio block through metering, the engine and the bypass crossfade. Parameter values come through
 * pointers bound once in the constructor. getSettingsInForce turns them, with the last valid host
 * tempo, into the engine settings used by processing, preparation and the tail length.
 */
#include "Processor.h"

#include "FactoryPresets.h"
#include "NoteLength.h"
#include "ParameterLayout.h"
#include "ProductInfo.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    kelm::core::ProcessorInfo delayInfo() { return { Processor::pluginName, kelm::product::version, 2, false }; }

    // A missing ID binds to this instead, so the audio thread never dereferences null.
    std::atomic<float> unboundValue { 0.0f };

    std::atomic<float>* bind (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        if (auto* value = parameters.getRawParameterValue (id))
            return value;
        return &unboundValue;
    }
} // namespace

Processor::Processor()
    : ProcessorBase (delayInfo(), params::createLayout(), makeFactoryPresets())
{
    auto& parameters = getStateManager().parameters;
    raw = { bind (parameters, params::ids::time),     bind (parameters, params::ids::sync),
            bind (parameters, params::ids::feedback), bind (parameters, params::ids::tone),
            bind (parameters, params::ids::pingpong), bind (parameters, params::ids::mix) };
}

Processor::~Processor() = default;

// The editor comes with ProcessorWithEditor, which the editor library holds.
bool Processor::hasEditor() const { return false; }

juce::AudioProcessorEditor* Processor::createEditor() { return nullptr; }

double Processor::getTailLengthSeconds() const
{
    const auto settings = getSettingsInForce();
    const auto gain = (double) settings.feedback;
    // If repeatsPerFeedbackPass returns 1, a 500 ms delay with feedback 0.5 loses about 6 dB per
    // pass. About 10 passes then reach -60 dB, a tail of about 5 s, which is finally held between
    // 2 and 30 s.
    auto seconds = settings.delayMs * 0.001 * DelayEngine::repeatsPerFeedbackPass (settings.pingPong);
    // The time for the repeats to fall by 60 dB.
    if (gain > 0.01)
        seconds *= -60.0 / (20.0 * std::log10 (std::max (gain, 0.01)));
    return seconds < 2.0 ? 2.0 : std::min (seconds, 30.0);
}

void Processor::prepareDsp (double sampleRate, int maxBlockSize)
{
    engine.prepare (sampleRate, getSettingsInForce());
    bypassMixer.prepare (sampleRate, maxBlockSize);
    setLatencySamples (0);
}

// The input meters and the dry copy must see the block before the engine overwrites it. The output
// meters read it before the bypass crossfade.
void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    inputLevels.measure (buffer);
    bypassMixer.captureDry (buffer);
    readHostTempo();
    engine.process (buffer, getSettingsInForce());
    outputLevels.measure (buffer);
    bypassMixer.process (buffer, isBypassed());
}

void Processor::readHostTempo()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    // A missing tempo, or one outside 20 to 999 bpm, keeps the last one stored.
    if (const auto position = playHead->getPosition())
        if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 20.0 && *bpm < 999.0)
            hostBpm.store (*bpm);
}

DelayEngine::Settings Processor::getSettingsInForce() const noexcept
{
    const auto index = (int) raw.sync->load();
    // Sync above 0 takes the time from the tempo: "1/8" at 120 bpm gives 60000 / 120 * 0.5 = 250
    // ms. limitDelayMs then bounds the result.
    const auto ms = DelayEngine::limitDelayMs (index > 0 ? noteLengthMs (index, hostBpm.load())
                                                         : (double) raw.time->load());
    // Feedback and mix are percentages turned into fractions, so 35 becomes 0.35.
    return { ms, raw.feedback->load() * 0.01f, raw.tone->load(), raw.pingpong->load() > 0.5f, raw.mix->load() * 0.01f };
}

bool Processor::isBypassed() const noexcept
{
    const auto* bypass = getBypassParameter();
    return bypass != nullptr && bypass->getValue() >= 0.5f;
}
} // namespace kelm::plugins::kelmdelay

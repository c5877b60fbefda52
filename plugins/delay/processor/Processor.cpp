/*
 * Runs the delay plug-in. Construction hands the base class the layout and presets built from the
 * model, then binds the parameter handles to the base's tree. Each block reads the host tempo,
 * turns the parameters and tempo into engine settings, and skips all work when silence passes
 * through an idle, settled engine. Otherwise it meters or notes clipping before and after the
 * engine and applies the bypass crossfade. The tail length comes from the same settings.
 */
#include "Processor.h"

#include "FactoryPresets.h"
#include "ParameterLayout.h"
#include "ProductInfo.h"
#include "plugins/delay/dsp/EngineSettings.h"
#include "plugins/delay/dsp/ZeroSamples.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    kelm::core::ProcessorInfo delayInfo() { return { Processor::pluginName, kelm::product::version, Processor::stateVersion, false }; }

    // Stops at the first channel with a non-zero sample; a buffer with no channels counts as all
    // zeros.
    bool holdsOnlyZeros (const juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            if (! areAllZero (buffer.getReadPointer (channel), buffer.getNumSamples()))
                return false;
        return true;
    }
} // namespace

// The base is constructed first, so its state manager's tree exists when the handles bind; a
// missing ID throws here.
Processor::Processor()
    : ProcessorBase (delayInfo(), params::createLayout(), makeFactoryPresets()),
      parameterHandles (getStateManager().parameters)
{
}

Processor::~Processor() = default;

// The editor comes with ProcessorWithEditor, which the editor library holds.
bool Processor::hasEditor() const { return false; }

juce::AudioProcessorEditor* Processor::createEditor() { return nullptr; }

double Processor::getTailLengthSeconds() const
{
    const auto settings = getSettingsInForce();
    const auto gain = (double) settings.feedback;
    // One pass lasts the delay times the repeats per feedback pass. At 500 ms, one repeat per pass
    // and feedback 0.5, each pass loses about 6.02 dB, so 60 dB takes about 9.97 passes, about
    // 4.98 s.
    auto seconds = settings.delayMs * 0.001 * DelayEngine::repeatsPerFeedbackPass (settings.pingPong);
    // The time for the repeats to fall by 60 dB.
    if (gain > 0.01)
        seconds *= -60.0 / (20.0 * std::log10 (std::max (gain, 0.01)));
    // The result is held between the model's shortest and longest tail; with feedback of 0.01 or
    // less it stays at one pass.
    return seconds < model::shortestTailSeconds ? model::shortestTailSeconds : std::min (seconds, model::longestTailSeconds);
}

void Processor::prepareDsp (double sampleRate, int maxBlockSize)
{
    engine.prepare (sampleRate, getSettingsInForce());
    bypassMixer.prepare (sampleRate, maxBlockSize);
    setLatencySamples (0);
}

void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    // The tempo is read before the settings, so a synced time uses this block's tempo.
    readHostTempo();
    const auto settings = getSettingsInForce();
    const auto bypassed = isBypassed();
    // A block the host marks silent is treated as zeros from here on.
    if (isInputMarkedSilent())
        buffer.clear();

    // Silence through an idle engine gives zeros and changes nothing: the block needs no work,
    // and the meters would only fold in zeros.
    if (engine.isIdle (settings) && bypassMixer.isSettled (bypassed) && (isInputMarkedSilent() || holdsOnlyZeros (buffer)))
    {
        // Skipping the meters as well means a silent block adds nothing to them.
        markOutputSilent();
        return;
    }

    // The count only decides whether to measure, so relaxed ordering is enough.
    const auto measureLevels = levelViews.load (std::memory_order_relaxed) > 0;
    if (measureLevels)
        inputLevels.measure (buffer);
    else
        inputLevels.noteClipping (buffer);
    // The dry signal is kept before the engine overwrites the buffer, so the bypass crossfade can
    // blend it with the processed signal.
    bypassMixer.captureDry (buffer, bypassed);
    engine.process (buffer, settings);
    if (measureLevels)
        outputLevels.measure (buffer);
    else
        outputLevels.noteClipping (buffer);
    // The crossfade comes after the output meters, so they show the processed signal even while
    // the plug-in is bypassed.
    bypassMixer.process (buffer, bypassed);
}

void Processor::readHostTempo()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    // Only a finite tempo strictly between 20 and 999 BPM is stored; otherwise the last one stays,
    // 120 at first.
    if (const auto position = playHead->getPosition())
        if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 20.0 && *bpm < 999.0)
            hostBpm.store (*bpm);
}

DelayEngine::Settings Processor::getSettingsInForce() const noexcept
{
    // Only atomics are read here, which is why any thread may call it.
    return engineSettingsFor (parameterHandles.load(), hostBpm.load());
}

bool Processor::isBypassed() const noexcept
{
    const auto* bypass = getBypassParameter();
    // Without a bypass parameter the plug-in counts as not bypassed; otherwise a normalised value
    // of 0.5 or more means on.
    return bypass != nullptr && bypass->getValue() >= 0.5f;
}
} // namespace kelm::plugins::kelmdelay

#include "Processor.h"

#include "FactoryPresets.h"
#include "NoteLength.h"
#include "ParameterLayout.h"
#include "Saturation.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    kelm::core::ProcessorInfo delayInfo() { return { "KelmDelay", "1.0.0", 2, false }; }

    // A missing ID binds to this instead, so the audio thread never dereferences null.
    std::atomic<float> unboundValue { 0.0f };

    std::atomic<float>* bind (juce::AudioProcessorValueTreeState& parameters, const char* id)
    {
        if (auto* value = parameters.getRawParameterValue (id))
            return value;
        return &unboundValue;
    }

    constexpr float butterworthQ = 0.70710677f;
    constexpr double primingSeconds = 0.05;

    // A NaN or infinity from the host would circulate in the feedback loop for ever.
    float silenceIfNotFinite (float sample) noexcept { return std::isfinite (sample) ? sample : 0.0f; }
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

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

double Processor::getTailLengthSeconds() const
{
    const auto gain = (double) raw.feedback->load() * 0.01;
    auto seconds = (double) currentDelayMs.load() * 0.001;
    // The time for the repeats to fall by 60 dB.
    if (gain > 0.01)
        seconds *= -60.0 / (20.0 * std::log10 (std::max (gain, 0.01)));
    return seconds < 2.0 ? 2.0 : std::min (seconds, 30.0);
}

void Processor::prepareDsp (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    delayLeft.prepare (sampleRate, 2.6);
    delayRight.prepare (sampleRate, 2.6);

    toneFilter.reset (sampleRate);
    updateToneFilter();

    lowCutFilter.reset (sampleRate);
    lowCutFilter.setType (SvfFilter::Type::highPass);
    lowCutFilter.setQ (butterworthQ);
    lowCutFilter.setCutoff ((float) std::min (0.49 * sampleRate, 100.0));
    lowCutFilter.update();

    saturationDrive = 1.0f;
    saturationBlend = 1.0f;

    const auto rampSteps = (int) std::floor (0.03 * sampleRate);
    feedbackGain.reset (rampSteps);
    feedbackGain.setCurrentAndTargetValue (raw.feedback->load() * 0.01f);
    mixAmount.reset (rampSteps);
    mixAmount.setCurrentAndTargetValue (raw.mix->load() * 0.01f);

    wetLeft = wetRight = 0.0f;
    updateDelayTargets();

    // Run the crossfade to the first target in silence, so the first block starts settled.
    const auto primingSteps = (int) std::ceil (primingSeconds * sampleRate) + 8;
    for (int i = 0; i < primingSteps; ++i)
    {
        delayLeft.push (0.0f);
        delayLeft.nextSample();
        delayRight.push (0.0f);
        delayRight.nextSample();
    }

    bypassMixer.prepare (sampleRate, maxBlockSize);
    setLatencySamples (0);
}

void Processor::processDsp (juce::AudioBuffer<float>& buffer)
{
    inputLevels.measure (buffer);
    bypassMixer.captureDry (buffer);
    readHostTempo();
    updateDelayTargets();
    updateToneFilter();
    feedbackGain.setTargetValue (raw.feedback->load() * 0.01f);
    mixAmount.setTargetValue (raw.mix->load() * 0.01f);
    runEngine (buffer, raw.pingpong->load() > 0.5f);
    outputLevels.measure (buffer);
    bypassMixer.process (buffer, isBypassed());
}

void Processor::runEngine (juce::AudioBuffer<float>& buffer, bool pingPong) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // Working copies: stores into the lines and the block might alias the members, which would
    // push every filter state and gain through memory on every sample.
    auto tone = toneFilter;
    auto lowCut = lowCutFilter;
    const auto drive = saturationDrive;
    const auto blend = saturationBlend;
    // With the prepared drive and blend of 1 the curve is exactly tanh; skip the blend then.
    const auto plainTanh = drive == 1.0f && blend == 1.0f;
    const auto wet = [&] (int channel, float tap) {
        const auto filtered = lowCut.processSample (channel, tone.processSample (channel, tap));
        return plainTanh ? fastTanh (filtered) : saturate (filtered, drive, blend);
    };

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto inL = left[i];
        const auto inR = right != nullptr ? right[i] : inL;
        const auto lineL = silenceIfNotFinite (inL);
        const auto lineR = silenceIfNotFinite (inR);
        const auto fb = feedbackGain.getNextValue();

        // Ping-pong sums the input into the left line, feeds the left repeats through the right
        // line and only the right line's output back into the left one.
        delayLeft.push (pingPong ? 0.5f * (lineL + lineR) + fb * wetRight : lineL + fb * wetLeft);
        delayRight.push (pingPong ? wetLeft : lineR + fb * wetRight);

        wetLeft = wet (0, delayLeft.nextSample());
        wetRight = wet (1, delayRight.nextSample());

        const auto m = mixAmount.getNextValue();
        left[i] = (1.0f - m) * inL + m * wetLeft;
        if (right != nullptr)
            right[i] = m * wetRight + (1.0f - m) * inR;
    }
    toneFilter = tone;
    lowCutFilter = lowCut;
}

void Processor::readHostTempo()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    if (const auto position = playHead->getPosition())
        if (const auto bpm = position->getBpm(); bpm && std::isfinite (*bpm) && *bpm > 20.0 && *bpm < 999.0)
            hostBpm = *bpm;
}

void Processor::updateDelayTargets() noexcept
{
    const auto index = (int) raw.sync->load();
    auto ms = index > 0 ? noteLengthMs (index, hostBpm) : (double) raw.time->load();
    ms = ms < 1.0 ? 1.0 : std::min (ms, 2500.0);
    currentDelayMs.exchange ((float) ms);

    const auto samples = (float) (ms * 0.001 * sampleRate);
    const auto limit = [samples] (const DelayLine& line) {
        return std::min (std::max (samples, 1.0f), (float) (line.getLength() - 6));
    };
    delayLeft.setTarget (limit (delayLeft));
    delayRight.setTarget (limit (delayRight));
}

void Processor::updateToneFilter() noexcept
{
    const auto tone = raw.tone->load();
    toneFilter.setType (SvfFilter::Type::lowPass);
    toneFilter.setCutoff (tone < 5.0f ? 5.0f : std::min (tone, (float) (0.49 * toneFilter.getSampleRate())));
    toneFilter.setQ (butterworthQ);
    toneFilter.update();
}

bool Processor::isBypassed() const noexcept
{
    const auto* bypass = getBypassParameter();
    return bypass != nullptr && bypass->getValue() >= 0.5f;
}
} // namespace kelm::plugins::kelmdelay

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
    constexpr double longestDelayMs = 2500.0;
    // A line holds a little more than the longest delay, so the interpolation never reads past it.
    constexpr double lineSeconds = 2.6;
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
    delayLeft.prepare (sampleRate, lineSeconds);
    delayRight.prepare (sampleRate, lineSeconds);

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
    // Lines that rest on their target run as one pair: one index, one set of weights.
    if (auto lines = DelayLine::restingPair (delayLeft, delayRight))
    {
        runSamples (buffer, pingPong, [&lines] (FloatPair lineInputs) {
            lines->push (lineInputs);
            return lines->nextSample();
        });
        lines->finish();
        return;
    }
    runSamples (buffer, pingPong, [this] (FloatPair lineInputs) {
        delayLeft.push (lineInputs.left());
        delayRight.push (lineInputs.right());
        const auto tapLeft = delayLeft.nextSample();
        return FloatPair (tapLeft, delayRight.nextSample());
    });
}

template <typename DelayStep>
void Processor::runSamples (juce::AudioBuffer<float>& buffer, bool pingPong, DelayStep delayStep) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // Working copies: stores into the lines and the block might alias the members, which would
    // push every filter state, gain and wet sample through memory on every sample.
    auto tone = toneFilter;
    auto lowCut = lowCutFilter;
    auto feedback = feedbackGain;
    auto mix = mixAmount;
    FloatPair wet (wetLeft, wetRight);
    const auto drive = saturationDrive;
    const auto blend = saturationBlend;
    // With the prepared drive and blend of 1 the curve is exactly tanh; skip the blend then.
    const auto plainTanh = drive == 1.0f && blend == 1.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const FloatPair in (left[i], right != nullptr ? right[i] : left[i]);
        // A NaN or infinity from the host would circulate in the feedback loop for ever.
        const auto lineIn = finiteOrZero (in);
        const auto fb = feedback.getNextValue();

        // Ping-pong sums the input into the left line, feeds the left repeats through the right
        // line and only the right line's output back into the left one.
        const auto lineInputs = pingPong ? joinLanes (0.5f * (lineIn + swapLanes (lineIn)) + fb * swapLanes (wet), swapLanes (wet))
                                         : lineIn + fb * wet;
        const auto filtered = lowCut.processPair (tone.processPair (delayStep (lineInputs)));
        wet = plainTanh ? fastTanh (filtered)
                        : FloatPair (saturate (filtered.left(), drive, blend), saturate (filtered.right(), drive, blend));

        const auto m = mix.getNextValue();
        const auto out = (1.0f - m) * in + m * wet;
        left[i] = out.left();
        if (right != nullptr)
            right[i] = out.right();
    }
    toneFilter = tone;
    lowCutFilter = lowCut;
    feedbackGain = feedback;
    mixAmount = mix;
    wetLeft = wet.left();
    wetRight = wet.right();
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
    ms = ms < 1.0 ? 1.0 : std::min (ms, longestDelayMs);
    currentDelayMs.exchange ((float) ms);

    const auto samples = (float) (ms * 0.001 * sampleRate);
    delayLeft.setTarget (delayLeft.limitDelay (samples));
    delayRight.setTarget (delayRight.limitDelay (samples));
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

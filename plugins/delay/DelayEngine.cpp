#include "DelayEngine.h"

#include "Saturation.h"

namespace kelm::plugins::kelmdelay
{
namespace
{
    constexpr float butterworthQ = 0.70710677f;
    constexpr double primingSeconds = 0.05;
    // A line holds a little more than the longest delay, so the interpolation never reads past it.
    constexpr double lineSeconds = 2.6;
} // namespace

double DelayEngine::limitDelayMs (double delayMs) noexcept
{
    return delayMs < 1.0 ? 1.0 : std::min (delayMs, longestDelayMs);
}

void DelayEngine::prepare (double newSampleRate, const Settings& settings)
{
    sampleRate = newSampleRate;
    delayLeft.prepare (sampleRate, lineSeconds);
    delayRight.prepare (sampleRate, lineSeconds);
    reset (settings);
}

void DelayEngine::reset (const Settings& settings) noexcept
{
    delayLeft.reset();
    delayRight.reset();

    toneFilter.reset (sampleRate);
    setTone (settings.toneHz);

    lowCutFilter.reset (sampleRate);
    lowCutFilter.setType (SvfFilter::Type::highPass);
    lowCutFilter.setQ (butterworthQ);
    lowCutFilter.setCutoff ((float) std::min (0.49 * sampleRate, 100.0));
    lowCutFilter.update();

    saturationDrive = 1.0f;
    saturationBlend = 1.0f;

    const auto rampSteps = (int) std::floor (0.03 * sampleRate);
    feedbackGain.reset (rampSteps);
    feedbackGain.setCurrentAndTargetValue (settings.feedback);
    mixAmount.reset (rampSteps);
    mixAmount.setCurrentAndTargetValue (settings.mix);

    wetLeft = wetRight = 0.0f;
    setDelayTargets (settings.delayMs);

    // Run the crossfade to the first target in silence, so the first block starts settled.
    const auto primingSteps = (int) std::ceil (primingSeconds * sampleRate) + 8;
    for (int i = 0; i < primingSteps; ++i)
    {
        delayLeft.push (0.0f);
        delayLeft.nextSample();
        delayRight.push (0.0f);
        delayRight.nextSample();
    }
}

void DelayEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    setDelayTargets (settings.delayMs);
    setTone (settings.toneHz);
    feedbackGain.setTargetValue (settings.feedback);
    mixAmount.setTargetValue (settings.mix);
    run (buffer, settings.pingPong);
}

void DelayEngine::setDelayTargets (double delayMs) noexcept
{
    const auto samples = (float) (limitDelayMs (delayMs) * 0.001 * sampleRate);
    delayLeft.setTarget (delayLeft.limitDelay (samples));
    delayRight.setTarget (delayRight.limitDelay (samples));
}

void DelayEngine::setTone (float toneHz) noexcept
{
    toneFilter.setType (SvfFilter::Type::lowPass);
    toneFilter.setCutoff (toneHz < 5.0f ? 5.0f : std::min (toneHz, (float) (0.49 * sampleRate)));
    toneFilter.setQ (butterworthQ);
    toneFilter.update();
}

void DelayEngine::run (juce::AudioBuffer<float>& buffer, bool pingPong) noexcept
{
    // Both channels' lines get the same targets, so they always run as one pair.
    auto lines = DelayLine::pair (delayLeft, delayRight);
    if (lines.isResting())
        runSamples (buffer, pingPong, [&lines] (FloatPair lineInputs) {
            lines.push (lineInputs);
            return lines.restingSample();
        });
    else
        runSamples (buffer, pingPong, [&lines] (FloatPair lineInputs) {
            lines.push (lineInputs);
            return lines.nextSample();
        });
    lines.finish();
}

template <typename DelayStep>
void DelayEngine::runSamples (juce::AudioBuffer<float>& buffer, bool pingPong, DelayStep delayStep) noexcept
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
} // namespace kelm::plugins::kelmdelay

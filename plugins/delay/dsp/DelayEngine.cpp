#include "DelayEngine.h"

#include "Saturation.h"
#include "ZeroSamples.h"
#include "core/DenormalGuard.h"

#include <array>

namespace kelm::plugins::kelmdelay
{
namespace
{
    /** Line inputs smaller than this, 2^-26 or −156 dBFS (a quarter of a 24-bit step), go into
        the lines as zeros. A dying tail would otherwise circulate until float could no longer
        hold it, some 760 dB down: minutes at high feedback, all that time keeping an instance
        from going idle after its echoes had become inaudible. */
    constexpr float lineFloor = 1.0f / (float) (1 << 26);
} // namespace

double DelayEngine::limitDelayMs (double delayMs) noexcept
{
    return delayMs < model::shortestDelayMs ? model::shortestDelayMs : std::min (delayMs, model::longestDelayMs);
}

void DelayEngine::prepare (double newSampleRate, const Settings& settings)
{
    sampleRate = newSampleRate;
    delayLeft.prepare (sampleRate, model::lineSeconds);
    delayRight.prepare (sampleRate, model::lineSeconds);
    delayMotion.prepare (sampleRate);
    reset (settings);
}

void DelayEngine::reset (const Settings& settings) noexcept
{
    delayLeft.reset();
    delayRight.reset();
    delayMotion.reset (delayLeft);

    repeatFilter.prepare (sampleRate, settings.toneHz);

    saturationDrive = 1.0f;
    saturationBlend = 1.0f;

    const auto rampSteps = (int) std::floor (model::parameterRampSeconds * sampleRate);
    feedbackGain.reset (rampSteps);
    feedbackGain.setCurrentAndTargetValue (settings.feedback);
    mixAmount.reset (rampSteps);
    mixAmount.setCurrentAndTargetValue (settings.mix);

    wetLeft = wetRight = 0.0f;
    lastSettings = settings;
    silentWrites = delayLeft.getLength();
    setDelayTargets (settings.delayMs);

    // Run the crossfade to the first target in silence, so the first block starts settled.
    const auto primingSteps = (int) std::ceil (model::crossfadeSeconds * sampleRate) + 8;
    for (int i = 0; i < primingSteps; ++i)
    {
        delayLeft.push (0.0f);
        delayRight.push (0.0f);
        delayMotion.step (delayLeft, [] (const DelayLine::ReadPosition&) { return 0.0f; });
    }
}

void DelayEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings) noexcept
{
    // A dying tail would otherwise circulate in the loop as subnormal numbers for ever, each
    // many times slower to compute; the engine flushes them whoever calls it.
    const kelm::core::DenormalGuard flushDenormals;
    setDelayTargets (settings.delayMs);
    repeatFilter.setTone (settings.toneHz);
    feedbackGain.setTargetValue (settings.feedback);
    mixAmount.setTargetValue (settings.mix);
    lastSettings = settings;
    processInRuns (buffer, settings.pingPong);
}

bool DelayEngine::isIdle (const Settings& settings) const noexcept
{
    return silentWrites >= delayLeft.getLength() && wetLeft == 0.0f && wetRight == 0.0f && repeatFilter.isAtRest()
           && ! feedbackGain.isSmoothing() && ! mixAmount.isSmoothing() && delayMotion.isResting()
           && settings == lastSettings;
}

void DelayEngine::setDelayTargets (double delayMs) noexcept
{
    // Reads run at least one frame ahead of pushes, which takes two samples of delay; only
    // rates below 2 kHz would ask for less.
    const auto samples = std::max ((float) (limitDelayMs (delayMs) * 0.001 * sampleRate), 2.0f);
    delayMotion.setTarget (delayLeft.limitDelay (samples));
}

/** A run of frames through the loop. It is never longer than the lines can read ahead, so all its
    repeats are read, filtered and saturated before any of its frames is pushed, and every step
    takes four frames at a time. */
struct DelayEngine::Run
{
    static constexpr int maxFrames = maxRunFrames;

    int frames = 0;
    const float* inLeft = nullptr;
    const float* inRight = nullptr; // the left input again in a mono block
    float* outLeft = nullptr;
    float* outRight = nullptr; // none in a mono block

    // The repeats, one frame behind the run: [0] is the previous frame's, [1 + i] frame i's.
    alignas (16) std::array<float, maxFrames + 1> wetLeft;
    alignas (16) std::array<float, maxFrames + 1> wetRight;
    const float* feedback = nullptr;
    const float* mix = nullptr;
    alignas (16) std::array<float, maxFrames> lineLeft;
    alignas (16) std::array<float, maxFrames> lineRight;
};

const float* DelayEngine::RunValues::next (juce::SmoothedValue<float>& smoother, int n) noexcept
{
    if (smoother.isSmoothing())
    {
        for (int i = 0; i < n; ++i)
            values[(std::size_t) i] = smoother.getNextValue();
        holdsTarget = false;
    }
    else if (! holdsTarget || values[0] != smoother.getTargetValue())
    {
        values.fill (smoother.getTargetValue());
        holdsTarget = true;
    }
    return values.data();
}

void DelayEngine::processInRuns (juce::AudioBuffer<float>& buffer, bool pingPong) noexcept
{
    DelayLinePair lines (delayLeft, delayRight, delayMotion);
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    Run run;
    run.wetLeft[0] = wetLeft;
    run.wetRight[0] = wetRight;
    for (int start = 0; start < buffer.getNumSamples(); start += run.frames)
    {
        run.frames = std::min ({ buffer.getNumSamples() - start, Run::maxFrames, lines.framesReadableAhead() });
        run.inLeft = run.outLeft = left + start;
        run.inRight = right != nullptr ? right + start : left + start;
        run.outRight = right != nullptr ? right + start : nullptr;

        lines.read (run.frames, run.wetLeft.data() + 1, run.wetRight.data() + 1);
        repeatFilter.process (run.wetLeft.data() + 1, run.wetRight.data() + 1, run.frames);
        saturateRepeats (run);
        run.feedback = feedbackValues.next (feedbackGain, run.frames);
        feedLines (run, lines, pingPong);
        settleSilence (run, pingPong);
        run.mix = mixValues.next (mixAmount, run.frames);
        mixOutput (run);

        run.wetLeft[0] = run.wetLeft[(std::size_t) run.frames];
        run.wetRight[0] = run.wetRight[(std::size_t) run.frames];
    }
    lines.finish();
    wetLeft = run.wetLeft[0];
    wetRight = run.wetRight[0];
}

void DelayEngine::saturateRepeats (Run& run) const noexcept
{
    const auto drive = saturationDrive;
    const auto blend = saturationBlend;
    for (auto* wet : { run.wetLeft.data() + 1, run.wetRight.data() + 1 })
    {
        // With the prepared drive and blend of 1 the curve is exactly tanh; skip the blend then.
        if (drive == 1.0f && blend == 1.0f)
            forEachSampleGroup (run.frames, [wet] (int i, auto lanes) {
                using Value = decltype (lanes);
                storeSamples (wet + i, fastTanh (loadSamples<Value> (wet + i)));
            });
        else
            for (int i = 0; i < run.frames; ++i)
                wet[i] = saturate (wet[i], drive, blend);
    }
}

void DelayEngine::feedLines (Run& run, DelayLinePair& lines, bool pingPong) const noexcept
{
    // Frame i's line input takes the repeat of frame i − 1. A NaN or infinity from the host
    // would circulate in the feedback loop for ever, so the lines get 0 instead.
    const auto* previousWetLeft = run.wetLeft.data();
    const auto* previousWetRight = run.wetRight.data();
    if (pingPong)
    {
        // The input summed into the left line, the left repeats through the right line, and
        // only the right line's output fed back into the left one.
        forEachSampleGroup (run.frames, [&run, previousWetRight] (int i, auto lanes) {
            using Value = decltype (lanes);
            const auto inputSum = finiteOrZero (loadSamples<Value> (run.inLeft + i)) + finiteOrZero (loadSamples<Value> (run.inRight + i));
            const auto feedback = loadSamples<Value> (run.feedback + i) * loadSamples<Value> (previousWetRight + i);
            storeSamples (run.lineLeft.data() + i, zeroBelow (Value (0.5f) * inputSum + feedback, lineFloor));
        });
        lines.push (run.frames, run.lineLeft.data(), previousWetLeft);
        return;
    }

    forEachSampleGroup (run.frames, [&run, previousWetLeft, previousWetRight] (int i, auto lanes) {
        using Value = decltype (lanes);
        const auto feedback = loadSamples<Value> (run.feedback + i);
        const auto left = finiteOrZero (loadSamples<Value> (run.inLeft + i)) + feedback * loadSamples<Value> (previousWetLeft + i);
        const auto right = finiteOrZero (loadSamples<Value> (run.inRight + i)) + feedback * loadSamples<Value> (previousWetRight + i);
        storeSamples (run.lineLeft.data() + i, zeroBelow (left, lineFloor));
        storeSamples (run.lineRight.data() + i, zeroBelow (right, lineFloor));
    });
    lines.push (run.frames, run.lineLeft.data(), run.lineRight.data());
}

void DelayEngine::mixOutput (const Run& run) noexcept
{
    forEachSampleGroup (run.frames, [&run] (int i, auto lanes) {
        using Value = decltype (lanes);
        const auto wetShare = loadSamples<Value> (run.mix + i);
        const auto dryShare = Value (1.0f) - wetShare;
        // Each input is read before its output overwrites it; a mono block writes left only.
        storeSamples (run.outLeft + i, dryShare * loadSamples<Value> (run.inLeft + i) + wetShare * loadSamples<Value> (run.wetLeft.data() + 1 + i));
        if (run.outRight != nullptr)
            storeSamples (run.outRight + i, dryShare * loadSamples<Value> (run.inRight + i) + wetShare * loadSamples<Value> (run.wetRight.data() + 1 + i));
    });
}

void DelayEngine::settleSilence (const Run& run, bool pingPong) noexcept
{
    // What feedLines pushed (ping-pong feeds the right line the left line's repeats), and the repeats.
    const auto* right = pingPong ? run.wetLeft.data() : run.lineRight.data();
    const auto silent = areAllZero (run.lineLeft.data(), run.frames) && areAllZero (right, run.frames)
                        && areAllZero (run.wetLeft.data() + 1, run.frames) && areAllZero (run.wetRight.data() + 1, run.frames);
    silentWrites = silent ? std::min (silentWrites + run.frames, delayLeft.getLength()) : 0;

    // A dying tail leaves the filters on a floor of the smallest normal floats, where flushing
    // denormals to zero can hold them for ever without a repeat leaving the saturation as more
    // than zero. Once the lines hold only zeros and the repeats are zeros, the filters start
    // again from exact zero, the same whether or not anyone skips the blocks that follow.
    if (silentWrites == delayLeft.getLength())
        repeatFilter.clearStates();
}
} // namespace kelm::plugins::kelmdelay

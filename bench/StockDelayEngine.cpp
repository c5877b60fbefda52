/*
 * Implements a stereo feedback delay on JUCE's Lagrange delay line. Each sample pushes input plus
 * smoothed feedback into the lines, then reads them at one shared read position. That position
 * glides for small changes and crossfades for large ones. The wet tap passes a tone lowpass, a
 * fixed 100 Hz highpass and tanh, and becomes the next sample's feedback. process sets the targets
 * once per block.
 */
#include "StockDelayEngine.h"

#include "plugins/delay/dsp/DelayModel.h"

namespace kelm::bench
{
namespace model = kelm::plugins::kelmdelay::model;

StockDelayEngine::StockDelayEngine (double rate, int blockSize)
    : sampleRate (rate), fadeLength ((int) std::lround (rate * model::crossfadeSeconds))
{
    const juce::dsp::ProcessSpec setup { rate, (juce::uint32) blockSize, 2 };
    // JUCE 7.0.5's third-order Lagrange reads two samples beyond the delay.
    lines.setMaximumDelayInSamples ((int) std::ceil (rate * model::lineSeconds) + 8);
    lines.prepare (setup);
    toneFilter.prepare (setup);
    toneFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowCutFilter.prepare (setup);
    lowCutFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    lowCutFilter.setCutoffFrequency (100.0f);
    feedbackGain.reset ((int) std::floor (model::parameterRampSeconds * rate));
    mixAmount.reset ((int) std::floor (model::parameterRampSeconds * rate));
    lines.setDelay (current);
}

void StockDelayEngine::setTarget (const Settings& settings)
{
    // Clamped to at least one sample and to six below the line's maximum, which leaves room for
    // interpolation reads past the delay; for example, 250 ms at 48 kHz gives 12000 samples.
    target = juce::jlimit (1.0f, (float) lines.getMaximumDelayInSamples() - 6.0f,
                           (float) (settings.delayMs * 0.001 * sampleRate));
}

int StockDelayEngine::advanceReadPosition()
{
    const auto distance = target - current;
    if (fadePosition < 0)
    {
        // Jumps of up to two samples glide by at most half a sample per sample, so 4 to 5 takes
        // two samples; the -1 makes readLine take a single tap.
        if (std::abs (distance) <= 2.0f)
        {
            if (distance != 0.0f)
            {
                current += juce::jlimit (-0.5f, 0.5f, distance);
                lines.setDelay (current);
            }
            return -1;
        }
        previous = current;
        current = target;
        fadePosition = 0;
    }
    else if (std::abs (distance) > 0.01f)
    {
        // A target that moves during a fade is held, and the latest one wins; it starts its own
        // fade when this one ends.
        pending = target;
        hasPending = true;
    }

    const auto step = fadePosition;
    if (++fadePosition >= fadeLength)
    {
        fadePosition = -1;
        if (hasPending)
        {
            hasPending = false;
            previous = current;
            current = pending;
            fadePosition = 0;
        }
    }
    return step;
}

float StockDelayEngine::readLine (int channel, int fadeStep)
{
    if (fadeStep < 0)
        return lines.popSample (channel);
    const auto angle = (float) fadeStep / (float) fadeLength * 1.5707964f;
    // The outgoing read leaves the read pointer in place, so the incoming read advances it once
    // per sample. Cosine and sine weights keep the blend equal-power, with the angle going from 0
    // to just under a quarter turn.
    const auto outgoing = lines.popSample (channel, previous, false);
    return outgoing * std::cos (angle) + lines.popSample (channel, current) * std::sin (angle);
}

float StockDelayEngine::wet (int channel, float tap)
{
    return std::tanh (lowCutFilter.processSample (channel, toneFilter.processSample (channel, tap)));
}

void StockDelayEngine::process (juce::AudioBuffer<float>& buffer, const Settings& settings)
{
    setTarget (settings);
    toneFilter.setCutoffFrequency (juce::jlimit (5.0f, (float) (0.49 * sampleRate), settings.toneHz));
    feedbackGain.setTargetValue (settings.feedback);
    mixAmount.setTargetValue (settings.mix);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto inL = left[i], inR = right[i];
        const auto fb = feedbackGain.getNextValue();
        // In ping-pong mode, the left line takes the mono input plus the right echo, and the right
        // line takes only the left echo, so repeats alternate sides. wetLeft and wetRight still
        // hold the previous sample's output here.
        lines.pushSample (0, settings.pingPong ? 0.5f * (inL + inR) + fb * wetRight : inL + fb * wetLeft);
        lines.pushSample (1, settings.pingPong ? wetLeft : inR + fb * wetRight);

        const auto fadeStep = advanceReadPosition();
        wetLeft = wet (0, readLine (0, fadeStep));
        wetRight = wet (1, readLine (1, fadeStep));

        const auto m = mixAmount.getNextValue();
        left[i] = (1.0f - m) * inL + m * wetLeft;
        right[i] = m * wetRight + (1.0f - m) * inR;
    }
}

std::unique_ptr<Engine> makeStockEngine (double sampleRate, int blockSize)
{
    return std::make_unique<StockDelayEngine> (sampleRate, blockSize);
}
} // namespace kelm::bench

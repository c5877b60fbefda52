#include "ProcessorHarness.h"
#include "plugins/delay/dsp/DelayEngine.h"
#include "plugins/delay/dsp/RepeatFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kelm::plugins::kelmdelay::DelayEngine;
using kelm::test::burst;
using Settings = DelayEngine::Settings;

/** A clean single echo: 350 ms, full wet, no feedback, the tone filter wide open. */
constexpr Settings singleEcho { 350.0, 0.0f, 20000.0f, false, 1.0f };

/** An engine prepared at the settings it then runs at. */
struct EngineRun
{
    explicit EngineRun (const Settings& initial, double sampleRate = 48000.0) : settings (initial)
    {
        engine.prepare (sampleRate, settings);
    }

    /** Returns input processed as one block. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> output (input);
        engine.process (output, settings);
        return output;
    }

    DelayEngine engine;
    Settings settings;
};

/** What one pass through the repeat chain makes of a lone sample: tone low-pass, 100 Hz
    high-pass, then tanh. */
std::vector<float> repeatChainResponse (double sampleRate, float toneHz, float amplitude, int samples)
{
    kelm::plugins::kelmdelay::RepeatFilter filters;
    filters.prepare (sampleRate, toneHz);
    std::vector<float> response ((std::size_t) samples, 0.0f), silent ((std::size_t) samples, 0.0f);
    response[0] = amplitude;
    filters.process (response.data(), silent.data(), samples);
    for (auto& y : response)
        y = std::tanh (y);
    return response;
}

/** The largest magnitude around the echo of a burst that left after `delay` samples. */
float echoLevel (const juce::AudioBuffer<float>& out, int channel, int delay)
{
    return out.getMagnitude (channel, delay - 100, 300);
}

/** Where the largest magnitude of a channel lies within [from, to). */
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

TEST (DelayEngine, ImpulseComesBackOnceAtExactly350ms)
{
    struct Case
    {
        double sampleRate;
        int echoSample;
    };
    for (const auto& c : { Case { 44100.0, 15435 }, Case { 48000.0, 16800 }, Case { 96000.0, 33600 } })
    {
        EngineRun run (singleEcho, c.sampleRate);
        // Loud enough that tanh visibly flattens the first sample of the echo.
        const auto out = run.render (kelm::test::impulse (2, c.echoSample + 4000, 2.0f));
        const auto expected = repeatChainResponse (c.sampleRate, 20000.0f, 2.0f, 4000);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = out.getReadPointer (channel);
            for (int i = 0; i < c.echoSample; ++i)
                ASSERT_EQ (y[i], 0.0f) << c.sampleRate << " sample " << i;
            EXPECT_LT (y[c.echoSample], 1.0f);
            for (int i = 0; i < 4000; ++i)
                ASSERT_NEAR (y[c.echoSample + i], expected[(size_t) i], 2e-6f) << c.sampleRate << " echo sample " << i;
        }
    }
}

TEST (DelayEngine, NoMixLeavesTheInputUntouched)
{
    EngineRun run ({ 350.0, 0.8f, 8000.0f, false, 0.0f });

    const auto input = kelm::test::noise (2, 48000, 0.8f);
    const auto out = run.render (input);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (channel, i), input.getSample (channel, i)) << channel << " " << i;
}

TEST (DelayEngine, EachChannelRepeatsInItsOwnLoopAtTheFeedbackGain)
{
    constexpr int period = 4800; // 100 ms at 48 kHz
    constexpr float feedback = 0.6f;
    for (const auto channel : { 0, 1 })
    {
        EngineRun run ({ 100.0, feedback, 20000.0f, false, 1.0f });
        const auto out = run.render (burst (4 * period, channel == 0 ? 0.4f : 0.0f, channel == 1 ? 0.4f : 0.0f));

        // The other channel's loop never hears a thing, and each trip scales by the gain once.
        EXPECT_EQ (out.getMagnitude (1 - channel, 0, out.getNumSamples()), 0.0f) << channel;
        for (int echo = 1; echo <= 2; ++echo)
            EXPECT_NEAR (echoLevel (out, channel, (echo + 1) * period) / echoLevel (out, channel, echo * period), feedback,
                         0.05f)
                << channel << " echo " << echo;
    }
}

TEST (DelayEngine, PingPongAlternatesTheRepeats)
{
    constexpr int period = 4800; // 100 ms at 48 kHz
    constexpr float feedback = 0.6f;
    EngineRun run ({ 100.0, feedback, 20000.0f, true, 1.0f });
    const auto out = run.render (burst (5 * period, 0.4f, 0.0f));

    // Each trip round the loop adds a sample, and the burst's two equal crests make its peak
    // land either side of its centre.
    for (int echo = 1; echo <= 4; ++echo)
    {
        const auto loud = echo % 2 == 1 ? 0 : 1;
        EXPECT_NEAR (peakIndex (out, loud, echo * period - 100, echo * period + 300), echo * period + 24, 12) << echo;
        EXPECT_LT (echoLevel (out, 1 - loud, echo * period), 1e-3f * echoLevel (out, loud, echo * period)) << echo;
    }
    EXPECT_NEAR (echoLevel (out, 0, 3 * period) / echoLevel (out, 0, period), feedback, 0.05f);
    EXPECT_NEAR (echoLevel (out, 1, 4 * period) / echoLevel (out, 1, 2 * period), feedback, 0.05f);
}

TEST (DelayEngine, PingPongStartsFromHalfTheSumOfBothInputs)
{
    struct Case
    {
        float left, right;
    };
    for (const auto& c : { Case { 0.8f, 0.0f }, Case { 0.0f, 0.8f }, Case { 0.6f, 0.2f }, Case { 0.5f, -0.3f } })
    {
        EngineRun run ({ 350.0, 0.0f, 20000.0f, true, 1.0f });
        auto input = kelm::test::impulse (2, 16800 + 400, 0.0f);
        input.setSample (0, 0, c.left);
        input.setSample (1, 0, c.right);
        const auto out = run.render (input);

        const auto expected = repeatChainResponse (48000.0, 20000.0f, 0.5f * (c.left + c.right), 400);
        for (int i = 0; i < 400; ++i)
            ASSERT_NEAR (out.getSample (0, 16800 + i), expected[(size_t) i], 2e-6f) << c.left << " " << c.right << " " << i;
    }
}

TEST (DelayEngine, FeedbackChangesRampOver30ms)
{
    // 10 ms echoes of a burst while the feedback rises from 0 to 1 over 1440 samples: each trip
    // is scaled by the gain reached when it re-enters the line.
    constexpr int period = 481; // 480 samples plus the one every trip adds
    EngineRun run ({ 10.0, 0.0f, 20000.0f, false, 1.0f });
    const auto input = burst (6 * period, 0.4f, 0.0f);
    auto out = input;
    juce::AudioBuffer<float> first (out.getArrayOfWritePointers(), 2, 0, 480);
    run.engine.process (first, run.settings);
    run.settings.feedback = 1.0f;
    juce::AudioBuffer<float> rest (out.getArrayOfWritePointers(), 2, 480, out.getNumSamples() - 480);
    run.engine.process (rest, run.settings);

    struct Trip
    {
        int echo;
        float gain; // the ramp's value where the burst's centre re-entered the line
    };
    for (const auto& trip : { Trip { 1, 24.0f / 1440.0f }, Trip { 2, (481.0f + 24.0f) / 1440.0f },
                              Trip { 3, (962.0f + 24.0f) / 1440.0f } })
        EXPECT_NEAR (echoLevel (out, 0, (trip.echo + 1) * period) / echoLevel (out, 0, trip.echo * period), trip.gain,
                     0.03f)
            << "echo " << trip.echo;
}

TEST (DelayEngine, MixChangesRampOver30ms)
{
    struct Case
    {
        double sampleRate;
        int rampSteps;
    };
    for (const auto& c : { Case { 44100.0, 1323 }, Case { 48000.0, 1440 } })
    {
        // A long delay keeps the wet signal silent, so the output is the dry share alone.
        EngineRun run ({ 2000.0, 0.0f, 8000.0f, false, 0.0f }, c.sampleRate);
        run.settings.mix = 1.0f;
        juce::AudioBuffer<float> ones (2, c.rampSteps + 100);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (ones.getWritePointer (channel), 1.0f, ones.getNumSamples());
        const auto out = run.render (ones);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < c.rampSteps; ++i)
                ASSERT_NEAR (out.getSample (channel, i), 1.0f - (float) (i + 1) / (float) c.rampSteps, 1e-4f)
                    << c.sampleRate << " sample " << i;
            EXPECT_EQ (out.getMagnitude (channel, c.rampSteps, 100), 0.0f) << c.sampleRate;
        }
    }
}

TEST (DelayEngine, FullFeedbackOnLoudInputStaysWithinFullScale)
{
    for (const auto pingPong : { false, true })
    {
        EngineRun run ({ 10.0, 0.95f, 20000.0f, pingPong, 1.0f });

        const auto out = run.render (kelm::test::noise (2, 96000, 8.0f));
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_LE (out.getMagnitude (channel, 0, out.getNumSamples()), 1.0f) << pingPong;
            EXPECT_GT (out.getMagnitude (channel, 48000, 48000), 0.5f) << pingPong;
        }
    }
}

TEST (DelayEngine, NonFiniteInputDoesNotPoisonTheRepeats)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto pingPong : { false, true })
    {
        const Settings settings { 10.0, 0.7f, 8000.0f, pingPong, 0.5f };
        EngineRun poisoned (settings), clean (settings);

        auto input = kelm::test::noise (2, 48000, 0.5f);
        auto silenced = input;
        for (const auto& [channel, sample, value] : { std::tuple { 0, 100, nan }, std::tuple { 1, 250, inf },
                                                     std::tuple { 0, 700, -inf }, std::tuple { 1, 700, nan } })
        {
            input.setSample (channel, sample, value);
            silenced.setSample (channel, sample, 0.0f);
        }

        // Wherever the input is finite, the output is what silence in its place would give.
        const auto out = poisoned.render (input);
        const auto reference = clean.render (silenced);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (std::isfinite (input.getSample (channel, i)))
                {
                    ASSERT_EQ (out.getSample (channel, i), reference.getSample (channel, i))
                        << pingPong << " channel " << channel << " sample " << i;
                }
    }
}

TEST (DelayEngine, ResetSoundsLikeAFreshEngine)
{
    const Settings settings { 37.0, 0.6f, 3000.0f, true, 0.5f };
    EngineRun used ({ 500.0, 0.9f, 500.0f, false, 0.1f }), fresh (settings);
    used.render (kelm::test::noise (2, 9600, 0.5f, 4));
    used.settings = settings;
    used.engine.reset (settings);

    const auto input = kelm::test::noise (2, 9600, 0.5f, 5);
    const auto out = used.render (input);
    const auto expected = fresh.render (input);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (channel, i), expected.getSample (channel, i)) << channel << " " << i;
}

/** Lets the thread compute with subnormal numbers for a scope, whatever it did before. */
struct DenormalsAllowed
{
    DenormalsAllowed() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (false); }
    ~DenormalsAllowed() { juce::FloatVectorOperations::disableDenormalisedNumberSupport (wereDisabled); }
    const bool wereDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
};

TEST (DelayEngine, QuietTailAtFullFeedbackDrainsToZeroWithoutSubnormals)
{
    // The engine must not lean on its caller to flush denormals: this thread allows them.
    const DenormalsAllowed denormalsAllowed;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    for (const auto& [delayMs, pingPong] : { std::pair { 1.0, false }, std::pair { 20.0, false }, std::pair { 20.0, true } })
    {
        EngineRun run ({ delayMs, 0.95f, 500.0f, pingPong, 1.0f }, sampleRate);
        run.render (kelm::test::noise (2, blockSize * 10, 1.0f, 6));

        // A minute of silence, the last second of which must be exact zeros: the repeats have
        // died out rather than circulating as ever smaller numbers.
        const auto blocks = (int) (60.0 * sampleRate) / blockSize;
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        for (int block = 0; block < blocks; ++block)
        {
            const auto out = run.render (silence);
            const auto drained = block >= blocks - (int) sampleRate / blockSize;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = out.getSample (channel, i);
                    ASSERT_NE (std::fpclassify (sample), FP_SUBNORMAL) << delayMs << " ms " << pingPong << ", block " << block;
                    if (drained)
                    {
                        ASSERT_EQ (sample, 0.0f) << delayMs << " ms " << pingPong << ", block " << block;
                    }
                }
        }
    }
}
} // namespace

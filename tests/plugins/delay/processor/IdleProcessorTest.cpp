#include "ProcessorHarness.h"
#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayEngine.h"
#include "plugins/delay/dsp/DelayModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

// A processor fed silence stops working once nothing is left to play, and its output must stay
// what the engine, which never stops, gives: the same samples, echoes on the same samples.
namespace
{
using kelm::plugins::kelmdelay::DelayEngine;
using kelm::test::ProcessorHarness;
namespace model = kelm::plugins::kelmdelay::model;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

int seconds (double s) { return (int) (s * rate); }

/** The processor beside its engine driven directly with the same settings, which never skips. */
struct SideBySide
{
    explicit SideBySide (ProcessorHarness::ParameterValues parameters) : harness (parameters, rate, blockSize)
    {
        engine.prepare (rate, harness.processor.getSettingsInForce());
    }

    /** Renders the input through both, block by block; returns how many blocks the processor
        reported silent. */
    int render (const juce::AudioBuffer<float>& input)
    {
        viaProcessor.makeCopyOf (input);
        direct.makeCopyOf (input);
        int silentBlocks = 0;
        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, input.getNumSamples() - start);
            juce::AudioBuffer<float> processorBlock (viaProcessor.getArrayOfWritePointers(), input.getNumChannels(), start, length);
            juce::AudioBuffer<float> engineBlock (direct.getArrayOfWritePointers(), input.getNumChannels(), start, length);
            engine.process (engineBlock, harness.processor.getSettingsInForce());
            harness.process (processorBlock);
            silentBlocks += harness.processor.isOutputSilent() ? 1 : 0;
        }
        return silentBlocks;
    }

    /** The first sample where the two renders differ, or -1. */
    int firstDifference() const
    {
        for (int i = 0; i < direct.getNumSamples(); ++i)
            for (int channel = 0; channel < direct.getNumChannels(); ++channel)
                if (viaProcessor.getSample (channel, i) != direct.getSample (channel, i))
                    return i;
        return -1;
    }

    ProcessorHarness harness;
    DelayEngine engine;
    juce::AudioBuffer<float> viaProcessor;
    juce::AudioBuffer<float> direct;
};

/** Notes of decaying partials at random pitches, each starting on a random sample, with gaps of
    silence between them: short ones, and every third one long enough to go idle in. */
juce::AudioBuffer<float> notesWithGaps (int channels, double longGapSeconds, int seed)
{
    juce::Random random (seed);
    std::vector<std::vector<float>> samples ((std::size_t) channels);
    for (int note = 0; note < 7; ++note)
    {
        const auto length = seconds (0.1 + 0.3 * random.nextDouble());
        const auto hertz = 110.0 * std::pow (2.0, 4.0 * random.nextDouble());
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
            {
                const auto t = i / rate;
                const auto partials = std::sin (6.283185307 * hertz * t) + 0.3 * std::sin (6.283185307 * 3.0 * hertz * t + channel);
                samples[(std::size_t) channel].push_back ((float) (0.4 * partials * std::exp (-8.0 * t)));
            }
        const auto gap = note % 3 == 2 ? seconds (longGapSeconds) : seconds (0.3 * random.nextDouble()) + random.nextInt (blockSize);
        for (auto& channel : samples)
            channel.insert (channel.end(), (std::size_t) gap, 0.0f);
    }

    juce::AudioBuffer<float> buffer (channels, (int) samples[0].size());
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom (channel, 0, samples[(std::size_t) channel].data(), buffer.getNumSamples());
    return buffer;
}

TEST (IdleProcessor, RendersWhatTheEngineRendersWithoutSkipping)
{
    struct Case
    {
        const char* name;
        ProcessorHarness::ParameterValues parameters;
        int channels;
        double longGapSeconds;
    };
    const Case cases[] = {
        { "defaults", {}, 2, 40.0 },
        { "ping-pong at 40 %", { { model::pingpong.id, 1.0f }, { model::feedback.id, 40.0f }, { model::time.id, 150.0f }, { model::mix.id, 50.0f } }, 2, 40.0 },
        { "95 % feedback, 500 Hz tone", { { model::feedback.id, 95.0f }, { model::time.id, 20.0f }, { model::tone.id, 500.0f }, { model::mix.id, 100.0f } }, 2, 30.0 },
        { "mono", { { model::time.id, 120.0f }, { model::feedback.id, 50.0f } }, 1, 30.0 },
    };
    for (const auto& c : cases)
    {
        SideBySide render (c.parameters);
        const auto silentBlocks = render.render (notesWithGaps (c.channels, c.longGapSeconds, 7));
        EXPECT_EQ (render.firstDifference(), -1) << c.name;
        // The renders only prove something if the processor did skip blocks.
        EXPECT_GT (silentBlocks, 0) << c.name;
    }
}

TEST (IdleProcessor, WakesOnTheFirstSampleWithEveryEchoInPlace)
{
    const auto delayMs = 350.0f;
    SideBySide render ({ { model::time.id, delayMs } });
    auto noiseThenSilence = kelm::test::noise (2, seconds (60.0), 0.5f);
    noiseThenSilence.clear (seconds (0.5), noiseThenSilence.getNumSamples() - seconds (0.5));
    render.render (noiseThenSilence);
    ASSERT_TRUE (render.harness.processor.isOutputSilent()) << "never idle";

    juce::Random random (5);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        // An impulse on a random sample of a block, then silence past the first echo.
        const auto offset = random.nextInt (blockSize);
        juce::AudioBuffer<float> impulse (2, seconds (40.0));
        impulse.clear();
        impulse.setSample (0, offset, 1.0f);
        impulse.setSample (1, offset, -1.0f);
        render.render (impulse);

        EXPECT_EQ (render.firstDifference(), -1) << "offset " << offset;
        int firstEcho = offset + 1;
        while (render.viaProcessor.getSample (0, firstEcho) == 0.0f)
            ++firstEcho;
        EXPECT_EQ (firstEcho, offset + seconds (delayMs / 1000.0)) << "offset " << offset;
        // 40 s later the echoes have died, and the processor is idle again for the next try.
        ASSERT_TRUE (render.harness.processor.isOutputSilent()) << "offset " << offset;
    }
}

TEST (IdleProcessor, StaysAwakeWhileAnythingWouldChange)
{
    struct Case
    {
        const char* name;
        std::function<void (ProcessorHarness&)> change;
        bool impulse;
    };
    const Case cases[] = {
        { "feedback ramp", [] (ProcessorHarness& h) { h.set (model::feedback.id, 80.0f); }, false },
        { "mix ramp", [] (ProcessorHarness& h) { h.set (model::mix.id, 60.0f); }, false },
        { "time crossfade", [] (ProcessorHarness& h) { h.set (model::time.id, 900.0f); }, false },
        { "time glide", [] (ProcessorHarness& h) { h.set (model::time.id, 350.02f); }, false },
        { "tone", [] (ProcessorHarness& h) { h.set (model::tone.id, 1000.0f); }, false },
        { "ping-pong", [] (ProcessorHarness& h) { h.set (model::pingpong.id, 1.0f); }, false },
        { "bypass fade", [] (ProcessorHarness& h) { h.set (kelm::core::ParameterFactory::bypassId, 1.0f); }, false },
        { "ringing tail", [] (ProcessorHarness&) {}, true },
    };
    for (const auto& c : cases)
    {
        ProcessorHarness harness ({}, rate, blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        harness.process (block);
        // Prepared, the lines hold zeros and nothing moves: idle from the start.
        ASSERT_TRUE (harness.processor.isOutputSilent()) << c.name;

        c.change (harness);
        if (c.impulse)
            block.setSample (0, 7, 1.0f);
        harness.process (block);
        EXPECT_FALSE (harness.processor.isOutputSilent()) << c.name;

        int blocks = 1;
        for (; ! harness.processor.isOutputSilent() && blocks < seconds (60.0) / blockSize; ++blocks)
        {
            block.clear();
            harness.process (block);
        }
        EXPECT_TRUE (harness.processor.isOutputSilent()) << c.name << " never idle again";
    }
}
TEST (IdleProcessor, ASettingChangedDuringSilencePlaysAsTheEngineWouldPlayIt)
{
    // Every ramp and crossfade outlasts the four silent blocks, so an instance that went idle
    // in the middle of one would start the sound from a different place.
    struct Case
    {
        const char* name;
        const char* id;
        float value;
    };
    const Case cases[] = {
        { "time", model::time.id, 900.0f },
        { "sync", model::sync.id, (float) model::indexOf (model::Sync::quarter) },
        { "feedback", model::feedback.id, 80.0f },
        { "tone", model::tone.id, 1000.0f },
        { "mix", model::mix.id, 90.0f },
        { "ping-pong", model::pingpong.id, 1.0f },
        { "bypass", kelm::core::ParameterFactory::bypassId, 1.0f },
    };
    juce::AudioBuffer<float> silence (2, 4 * blockSize);
    silence.clear();
    const auto sound = kelm::test::noise (2, seconds (1.5), 0.5f, 11);

    for (const auto& c : cases)
    {
        SideBySide render ({ { model::feedback.id, 40.0f } });
        render.render (silence);
        ASSERT_TRUE (render.harness.processor.isOutputSilent()) << c.name;

        render.harness.set (c.id, c.value);
        render.render (silence);
        render.render (sound);
        if (juce::String (c.id) == kelm::core::ParameterFactory::bypassId)
        {
            // Bypassed, the sound comes out as it went in, the crossfade long finished.
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (std::memcmp (render.viaProcessor.getReadPointer (channel), sound.getReadPointer (channel),
                                        sizeof (float) * (size_t) sound.getNumSamples()),
                           0)
                    << c.name;
            continue;
        }
        EXPECT_EQ (render.firstDifference(), -1) << c.name;
    }
}

// The lines take nothing below a quarter of a 24-bit step (−156 dBFS), so a tail goes idle once
// its repeats have fallen that far and a line length has passed, not after the 760 dB float holds.
TEST (IdleProcessor, GoesIdleOnceTheEchoesFallBelowTheLineFloor)
{
    struct Case
    {
        const char* name;
        ProcessorHarness::ParameterValues parameters;
    };
    const Case cases[] = {
        { "defaults", {} },
        { "80 % at 500 ms", { { model::feedback.id, 80.0f }, { model::time.id, 500.0f } } },
        { "95 % at 20 ms, 500 Hz tone", { { model::feedback.id, 95.0f }, { model::time.id, 20.0f }, { model::tone.id, 500.0f } } },
        { "ping-pong, 60 % at 250 ms", { { model::pingpong.id, 1.0f }, { model::feedback.id, 60.0f }, { model::time.id, 250.0f } } },
    };
    for (const auto& c : cases)
    {
        ProcessorHarness harness (c.parameters, rate, blockSize);
        const auto settings = harness.processor.getSettingsInForce();
        // Full-scale repeats falling by the feedback gain each pass, down to 2^-26, then a line.
        const auto passes = 26.0 * std::log (2.0) / -std::log ((double) settings.feedback);
        const auto passSeconds = settings.delayMs / 1000.0 * DelayEngine::repeatsPerFeedbackPass (settings.pingPong);
        const auto boundSeconds = passes * passSeconds + model::lineSeconds + 0.5;

        auto noise = kelm::test::noise (2, blockSize, 1.0f);
        for (int block = 0; block < seconds (1.0) / blockSize; ++block)
            harness.process (noise);
        juce::AudioBuffer<float> silence (2, blockSize);
        int blocks = 0;
        for (; blocks < seconds (boundSeconds) / blockSize && ! harness.processor.isOutputSilent(); ++blocks)
        {
            silence.clear();
            harness.process (silence);
        }
        EXPECT_TRUE (harness.processor.isOutputSilent()) << c.name << ": not idle " << boundSeconds << " s after the input stopped";
    }
}
} // namespace

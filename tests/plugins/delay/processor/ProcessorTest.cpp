/*
 * Checks the delay Processor's audio behaviour through ProcessorHarness, which sets parameter
 * values, reports a host tempo through its play head and renders buffers. The tests count 48
 * samples per millisecond. They cover note lengths and how synced time follows only valid host
 * tempos. They also cover the delay and tail the processor reports outside processBlock, where
 * echoes land and how they decay, and mono input. The rest cover level metering that runs only
 * while a view asks for it, and bypass that crossfades without clicks.
 */
#include "ProcessorHarness.h"
#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/dsp/NoteLength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kelm::test::ProcessorHarness;
namespace model = kelm::plugins::kelmdelay::model;
using kelm::core::ParameterFactory;
using model::Sync;

/** A sync choice as the parameter's value. */
float syncValue (Sync note) { return (float) model::indexOf (note); }

/** A clean single echo: 350 ms, full wet, no feedback, the tone filter wide open. */
const ProcessorHarness::ParameterValues singleEcho { { model::time.id, 350.0f },
                                                  { model::mix.id, 100.0f },
                                                  { model::feedback.id, 0.0f },
                                                  { model::tone.id, 20000.0f } };

TEST (Processor, NoteLengthsFollowTheTempo)
{
    using kelm::plugins::kelmdelay::noteLengthMs;
    struct Case
    {
        int index;
        double bpm, ms;
    };
    // Index 3 is a quarter: 60000 / 120 = 500 ms. A dotted eighth is 1.5 × 250 = 375 ms and a
    // quarter triplet is 2/3 × 500 ms. At 90 BPM a sixteenth triplet is 2/3 × 166.67 = 1000/9 ms.
    // Off (0), indices past the table or below zero, and tempos of zero or less all give 0.
    const Case cases[] = { { 3, 120.0, 500.0 },    { 8, 120.0, 375.0 }, { 10, 120.0, 1000.0 / 3.0 },
                           { 1, 120.0, 2000.0 },   { 1, 60.0, 4000.0 }, { 12, 90.0, 1000.0 / 9.0 },
                           { 0, 120.0, 0.0 },      { 13, 120.0, 0.0 },  { -1, 120.0, 0.0 },
                           { 3, 0.0, 0.0 },        { 3, -90.0, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (noteLengthMs (c.index, c.bpm), c.ms, 1e-9) << c.index << " at " << c.bpm;
}

TEST (Processor, SyncedTimeUsesTheLastValidHostTempo)
{
    struct Case
    {
        const char* what;
        float sync;
        std::vector<std::optional<double>> reportedTempos;
        float expectedMs;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Before any tempo arrives, a quarter is 500 ms, as at 120 BPM. Tempos of 15 or 1000 BPM, NaN
    // or no tempo leave the last valid one in force: 90 BPM, or 666.67 ms. A whole note at 60 BPM
    // would be 4000 ms and is held at 2500.
    const Case cases[] = {
        { "no tempo yet", syncValue (Sync::quarter), { std::nullopt }, 500.0f },
        { "90 BPM", syncValue (Sync::quarter), { 90.0 }, 666.6667f },
        { "too slow ignored", syncValue (Sync::quarter), { 90.0, 15.0 }, 666.6667f },
        { "too fast ignored", syncValue (Sync::quarter), { 90.0, 1000.0 }, 666.6667f },
        { "not a number ignored", syncValue (Sync::quarter), { 90.0, nan }, 666.6667f },
        { "missing keeps the last", syncValue (Sync::quarter), { 90.0, std::nullopt }, 666.6667f },
        { "clamped to 2500", syncValue (Sync::whole), { 60.0 }, 2500.0f },
        { "free time", syncValue (Sync::off), { 60.0 }, 350.0f },
    };
    for (const auto& c : cases)
    {
        ProcessorHarness engine ({ { model::sync.id, c.sync } });
        juce::AudioBuffer<float> block (2, 64);
        // Each reported tempo gets a block of its own, so later entries arrive after the earlier
        // ones have taken hold.
        for (const auto& tempo : c.reportedTempos)
        {
            engine.playHead.bpm = tempo;
            block.clear();
            engine.process (block);
        }
        EXPECT_NEAR ((float) engine.processor.getSettingsInForce().delayMs, c.expectedMs, 1e-3f) << c.what;
    }
}

TEST (Processor, DelayInForceFollowsTheParametersBetweenBlocks)
{
    // The editor draws it and the host asks for the tail before the first block, and while a
    // host runs no audio.
    ProcessorHarness engine;
    engine.set (model::sync.id, syncValue (Sync::quarter));
    // Read before any block has been processed, so the settings in force follow parameter changes
    // outside processBlock.
    EXPECT_NEAR ((float) engine.processor.getSettingsInForce().delayMs, 500.0f, 1e-3f) << "\"1/4\" at 120 BPM, no tempo yet";

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    engine.playHead.bpm = 90.0;
    engine.process (block);
    engine.set (model::sync.id, syncValue (Sync::half));
    // The half note uses the 90 BPM from the earlier block: 2 × 666.67 ms.
    EXPECT_NEAR ((float) engine.processor.getSettingsInForce().delayMs, 1333.333f, 1e-3f) << "\"1/2\" at the host's last tempo";

    engine.set (model::sync.id, syncValue (Sync::off));
    engine.set (model::time.id, 800.0f);
    EXPECT_EQ ((float) engine.processor.getSettingsInForce().delayMs, 800.0f) << "free time";
}

TEST (Processor, ANoteValueBeyondTheTableInARestoredStateTakesTheLastOne)
{
    // A later version's project may name a note value this one lacks; the host restores it
    // through the state block, which the choice parameter keeps within its list.
    ProcessorHarness engine (singleEcho);
    auto state = engine.processor.getStateManager().parameters.copyState();
    // One past the last index is written into the saved state's sync entry, so it reaches the
    // processor only through setStateInformation.
    state.getChildWithProperty ("id", model::sync.id).setProperty ("value", (int) model::noteValues.size(), nullptr);
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream stream (block, false);
        state.writeToStream (stream);
    }
    engine.processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto lastNote = (int) model::noteValues.size() - 1;
    const auto expectedMs = kelm::plugins::kelmdelay::noteLengthMs (lastNote, 120.0);
    EXPECT_NEAR (engine.processor.getSettingsInForce().delayMs, expectedMs, 1e-6);
    // The delay in ms times 48 samples per ms gives the sample where the echo lands.
    const auto echoAt = (int) std::lround (expectedMs * 48.0);
    const auto out = engine.render (kelm::test::impulse (2, echoAt + 10, 0.5f));
    // Samples from 1 up to just before the echo must be silent, since the mix is fully wet and
    // there is no feedback.
    EXPECT_EQ (out.getMagnitude (0, 1, echoAt - 1), 0.0f);
    EXPECT_NE (out.getSample (0, echoAt), 0.0f);
}

TEST (Processor, SyncedEchoLandsOnTheBeat)
{
    ProcessorHarness engine (singleEcho);
    engine.set (model::sync.id, syncValue (Sync::quarter));
    engine.playHead.bpm = 90.0;
    const auto out = engine.render (kelm::test::impulse (2, 33000, 0.5f));
    // A quarter at 90 BPM is 666.67 ms, or 32000 samples: silent one sample before, sounding at
    // 32000.
    EXPECT_EQ (out.getSample (0, 31999), 0.0f);
    EXPECT_NE (out.getSample (0, 32000), 0.0f);
}

TEST (Processor, TailCoversTheRepeatsFallingBy60dB)
{
    struct Case
    {
        float feedback, timeMs, pingPong;
        double seconds;
    };
    // In ping-pong mode the feedback applies once per round trip of two repeats.
    for (const auto& c : { Case { 0.0f, 350.0f, 0.0f, 2.0 }, Case { 1.0f, 2000.0f, 0.0f, 2.0 },
                           Case { 35.0f, 350.0f, 0.0f, 2.3030 }, Case { 95.0f, 2000.0f, 0.0f, 30.0 },
                           Case { 0.0f, 350.0f, 1.0f, 2.0 }, Case { 35.0f, 350.0f, 1.0f, 4.6061 },
                           Case { 50.0f, 1000.0f, 1.0f, 19.9316 }, Case { 95.0f, 2000.0f, 1.0f, 30.0 } })
    {
        ProcessorHarness engine ({ { model::feedback.id, c.feedback }, { model::time.id, c.timeMs }, { model::pingpong.id, c.pingPong } });
        EXPECT_NEAR (engine.processor.getTailLengthSeconds(), c.seconds, 1e-3)
            << c.feedback << " % " << c.timeMs << " ms, ping-pong " << c.pingPong;
    }
}

TEST (Processor, NoEchoAfterTheTailIsMoreThanOneRepeatAbove60dBDown)
{
    struct Case
    {
        float feedback, timeMs;
    };
    for (const auto pingPong : { 0.0f, 1.0f })
        for (const auto& c : { Case { 35.0f, 350.0f }, Case { 60.0f, 500.0f } })
        {
            SCOPED_TRACE (juce::String (c.feedback) + " % " + juce::String (c.timeMs) + " ms, ping-pong "
                          + juce::String (pingPong));
            ProcessorHarness engine ({ { model::feedback.id, c.feedback },
                                    { model::time.id, c.timeMs },
                                    { model::pingpong.id, pingPong },
                                    { model::mix.id, 100.0f },
                                    { model::tone.id, 20000.0f } });
            // The sample where the reported tail ends.
            const auto tailSample = (int) (engine.processor.getTailLengthSeconds() * engine.sampleRate);
            // Renders three seconds past the tail so that any late echo is caught.
            const auto out = engine.render (kelm::test::impulse (2, tailSample + 3 * 48000, 0.5f));
            const auto repeatSamples = (int) (c.timeMs * 0.001f * (float) engine.sampleRate);

            const auto peakFrom = [&out] (int start, int end)
            { return std::max (out.getMagnitude (0, start, end - start), out.getMagnitude (1, start, end - start)); };
            // The first echo's peak over both channels, between one and two repeat lengths in.
            const auto firstEcho = peakFrom (repeatSamples, 2 * repeatSamples);
            const auto afterTail = peakFrom (tailSample, out.getNumSamples());

            // The tail may end just before a repeat, which is then at most one feedback step above -60 dB.
            EXPECT_GT (firstEcho, 0.1f);
            // Dividing by the feedback fraction allows one repeat above -60 dB: at 60 %, up to
            // 0.001 / 0.6 of the first echo.
            EXPECT_LE (afterTail, firstEcho * 0.001f / (c.feedback * 0.01f));
        }
}

TEST (Processor, MonoBlocksProcessTheirOneChannelLikeAStereoPair)
{
    for (const auto pingPong : { 0.0f, 1.0f })
    {
        const ProcessorHarness::ParameterValues parameters { { model::pingpong.id, pingPong },
                                                          { model::time.id, 20.0f },
                                                          { model::mix.id, 60.0f } };
        // Two engines with the same settings. One is fed the single channel, the other that
        // channel copied to both sides.
        ProcessorHarness mono (parameters), stereo (parameters);
        const auto input = kelm::test::noise (1, 9600, 0.5f);
        juce::AudioBuffer<float> pair (2, 9600);
        pair.copyFrom (0, 0, input, 0, 0, 9600);
        pair.copyFrom (1, 0, input, 0, 0, 9600);

        mono.processor.showLevels (true);
        const auto monoOut = mono.render (input);
        const auto stereoOut = stereo.render (pair);
        for (int i = 0; i < 9600; ++i)
            ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << pingPong << " " << i;
        EXPECT_GT (mono.processor.getInputLevels().peak[0].load(), 0.4f);
        // A mono block leaves the second meter channel at zero on both input and output.
        EXPECT_EQ (mono.processor.getInputLevels().peak[1].load(), 0.0f);
        EXPECT_EQ (mono.processor.getOutputLevels().rms[1].load(), 0.0f);
    }
}

/** Short, dense echoes, so anything bypass does wrong shows within a few blocks. */
const ProcessorHarness::ParameterValues denseEchoes { { model::feedback.id, 60.0f }, { model::mix.id, 50.0f }, { model::time.id, 5.0f } };

// Nobody reads the levels while no view shows them, so the audio thread does not measure them.
TEST (Processor, LevelsAreMeasuredOnlyWhileAViewShowsThem)
{
    ProcessorHarness engine ({});
    auto& input = engine.processor.getInputLevels();
    auto& output = engine.processor.getOutputLevels();
    const auto noise = kelm::test::noise (2, 4800, 0.5f);
    struct Step
    {
        const char* name;
        int viewsOpened; // +1 opens one before the block, -1 closes one
        bool measured;
    };
    // showLevels counts open views, so measuring stops only after as many closes as opens.
    const Step steps[] = {
        { "no view", 0, false },          { "one view", 1, true },     { "two views", 1, true },
        { "one closed of two", -1, true }, { "both closed", -1, false },
    };
    for (const auto& step : steps)
    {
        if (step.viewsOpened != 0)
            engine.processor.showLevels (step.viewsOpened > 0);
        for (auto* levels : { &input, &output })
            levels->peak[0].exchange (0.0f);
        engine.render (noise);
        EXPECT_EQ (input.peak[0].load() > 0.0f, step.measured) << step.name;
        EXPECT_EQ (output.peak[0].load() > 0.0f, step.measured) << step.name;
    }
}

class Bypass : public testing::Test
{
protected:
    ProcessorHarness engine { denseEchoes };
};

TEST_F (Bypass, ReachesTheExactInputAfter30ms)
{
    // Runs echoes first so that bypass starts with a delay line that is already full.
    engine.render (kelm::test::noise (2, 4800, 0.5f, 7));
    engine.set (ParameterFactory::bypassId, 1.0f);
    const auto input = kelm::test::noise (2, 4800, 0.5f, 8);
    const auto out = engine.render (input);
    // Ten samples in, the output still differs from the input, so bypass fades in rather than
    // switching.
    EXPECT_NE (out.getSample (0, 10), input.getSample (0, 10));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 1440; i < 4800; ++i)
            ASSERT_EQ (out.getSample (channel, i), input.getSample (channel, i)) << channel << " " << i;
}

TEST_F (Bypass, TogglingEveryBlockNeverClicks)
{
    // A smooth input whose echoes differ from it: any hard switch would show as a step.
    juce::AudioBuffer<float> input (2, 48000);
    for (int i = 0; i < 48000; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * i / 48000.0));

    ProcessorHarness reference (denseEchoes);
    const auto processed = reference.render (input);

    auto out = input;
    for (int start = 0, block = 0; start < 48000; start += 64, ++block)
    {
        engine.set (ParameterFactory::bypassId, block % 2 == 0 ? 1.0f : 0.0f);
        // Each part is a 64-sample window into out's own channels, so processing rewrites out in
        // place.
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, 64);
        engine.process (part);
    }
    // No step between samples may exceed the largest step in the dry or fully processed signal by
    // more than 2 %.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LE (kelm::test::largestStep (out, channel),
                   1.02f * std::max (kelm::test::largestStep (input, channel), kelm::test::largestStep (processed, channel)));
}

TEST_F (Bypass, OutputMeterStillShowsTheEchoes)
{
    // Fully wet under bypass: the echoes keep building while the output carries the input.
    engine.set (model::mix.id, 100.0f);
    engine.set (ParameterFactory::bypassId, 1.0f);
    engine.processor.showLevels (true);
    engine.render (kelm::test::noise (2, 4800, 0.5f));

    auto& inputLevels = engine.processor.getInputLevels();
    auto& outputLevels = engine.processor.getOutputLevels();
    for (auto* levels : { &inputLevels, &outputLevels })
        levels->peak[0].exchange (0.0f);

    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    const auto out = engine.render (silence);
    // Under bypass, silence in gives silence out and nothing on the input meter, yet the output
    // meter still sees the echoes ringing.
    EXPECT_EQ (out.getMagnitude (0, 480), 0.0f);
    EXPECT_EQ (inputLevels.peak[0].load(), 0.0f);
    EXPECT_GT (outputLevels.peak[0].load(), 0.01f);
}
} // namespace

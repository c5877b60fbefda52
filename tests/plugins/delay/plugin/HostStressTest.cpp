#include "ProcessorHarness.h"
#include "hosting/MessageLoop.h"
#include "core/ParameterFactory.h"
#include "plugins/delay/dsp/DelayModel.h"
#include "plugins/delay/plugin/ProcessorWithEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <vector>

// What hosts do to a plug-in that a validator checks: blocks of any size, state saved and
// restored from another thread while audio runs, dense automation, re-prepares at other rates
// and the editor opened and closed while processing.
namespace
{
using Processor = kelm::plugins::kelmdelay::ProcessorWithEditor;
using kelm::hosting::serveMessages;
using kelm::hosting::serveMessagesUntil;
using kelm::test::ProcessorHarness;
using namespace std::chrono_literals;
namespace model = kelm::plugins::kelmdelay::model;
using kelm::core::ParameterFactory;

constexpr float inputPeak = 0.9f;

// The dry path passes at most the input and the wet path at most 1 (the repeats end in tanh);
// the mix and the bypass crossfade blend the two linearly, so the output never exceeds 1.
constexpr float outputBound = 1.0f + 1e-4f;

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, inputPeak * (2.0f * random.nextFloat() - 1.0f));
}

/** Largest magnitude in the buffer, or infinity when any sample is NaN or infinite. */
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto y = buffer.getSample (channel, i);
            if (! std::isfinite (y))
                return std::numeric_limits<float>::infinity();
            peak = std::max (peak, std::abs (y));
        }
    return peak;
}

/** Sets the parameter the way a host automates it: inside a gesture, in normalised units. */
void automate (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void automateAllAtRandom (juce::AudioProcessor& processor, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
        automate (*parameter, random.nextFloat());
}

/** Noise through the processor on a thread of its own, in host blocks of random size from 1
    to twice the prepared maximum, keeping the loudest output it saw. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processor, int maxBlockSize, int seed)
        : thread ([this, &processor, maxBlockSize, seed] { run (processor, maxBlockSize, seed); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blockCount.load(); }
    float loudest() const { return peak.load(); }

private:
    void run (juce::AudioProcessor& processor, int maxBlockSize, int seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> memory (2, 2 * maxBlockSize);
        juce::MidiBuffer midi;
        while (running)
        {
            juce::AudioBuffer<float> block (memory.getArrayOfWritePointers(), 2, 1 + random.nextInt (2 * maxBlockSize));
            fillWithNoise (block, random);
            processor.processBlock (block, midi);
            peak = std::max (peak.load(), peakOf (block));
            ++blockCount;
            std::this_thread::yield();
        }
    }

    std::atomic<bool> running { true };
    std::atomic<int> blockCount { 0 };
    std::atomic<float> peak { 0.0f };
    std::thread thread; // last, so it starts once the counters exist
};

/** Every parameter's value in its own unit, as the audio thread reads it. */
std::map<juce::String, float> unitValues (Processor& processor)
{
    std::map<juce::String, float> values;
    auto& tree = processor.getStateManager().parameters;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = tree.getRawParameterValue (ranged->paramID)->load();
    return values;
}

/** True when the block reads back as a state holding every parameter once, in its range, and
    the preset record. */
bool isWholeState (const juce::MemoryBlock& block, Processor& processor)
{
    const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
    if (! state.hasType ("PARAMS") || state.getNumChildren() != processor.getParameters().size() + 1
        || ! state.getChildWithName ("PRESET").isValid())
        return false;
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto child = state.getChildWithProperty ("id", ranged.paramID);
        const auto value = static_cast<float> (child.getProperty ("value", std::nanf ("")));
        const auto& range = ranged.getNormalisableRange();
        if (! (value >= range.start && value <= range.end))
            return false;
    }
    return true;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

TEST (HostStress, StateSavedAndRestoredWhileAudioPlaysAndTheHostAutomates)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> saving { true };
    std::atomic<int> roundTrips { 0 };
    std::atomic<int> brokenStates { 0 };
    AudioThread audio (processor, 256, 1);
    std::thread stateThread ([&] {
        juce::MemoryBlock block, older;
        processor.getStateInformation (older);
        while (saving)
        {
            processor.getStateInformation (block);
            if (! isWholeState (block, processor))
                ++brokenStates;
            // Every other restore goes back to an older state, so the values jump under the audio.
            restore (processor, roundTrips % 2 == 0 ? block : older);
            if (roundTrips % 16 == 0)
                older = block;
            ++roundTrips;
        }
    });

    juce::Random random (7);
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end)
    {
        automateAllAtRandom (processor, random);
        serveMessages (2ms);
    }
    saving = false;
    stateThread.join();
    audio.stop();

    EXPECT_GT (audio.blocks(), 100);
    EXPECT_GT (roundTrips.load(), 20);
    EXPECT_EQ (brokenStates.load(), 0);
    EXPECT_LE (audio.loudest(), outputBound);

    // Once things are quiet, a restore brings back exactly what was saved, down to the engine.
    automateAllAtRandom (processor, random);
    auto& sync = *processor.getStateManager().parameters.getParameter (model::sync.id);
    automate (sync, 0.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto savedValues = unitValues (processor);
    automateAllAtRandom (processor, random);
    ASSERT_NE (unitValues (processor), savedValues);

    restore (processor, saved);
    EXPECT_EQ (unitValues (processor), savedValues);

    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_EQ ((float) processor.getSettingsInForce().delayMs, savedValues.at (model::time.id));
}

TEST (HostStress, StateSavedAndRestoredWhileTheUserStepsThroughPresets)
{
    Processor processor;
    auto& presets = processor.getPresetManager();
    const auto names = presets.getFactoryPresetNames();
    ASSERT_TRUE (presets.loadPreset (names[0]));

    std::atomic<bool> saving { true };
    std::atomic<int> roundTrips { 0 };
    std::atomic<int> foreignNames { 0 };
    std::thread stateThread ([&] {
        juce::MemoryBlock block;
        while (saving)
        {
            processor.getStateInformation (block);
            const auto state = juce::ValueTree::readFromData (block.getData(), block.getSize());
            if (! names.contains (state.getChildWithName ("PRESET")["name"].toString()))
                ++foreignNames;
            restore (processor, block);
            ++roundTrips;
        }
    });

    const auto end = std::chrono::steady_clock::now() + 1000ms;
    while (std::chrono::steady_clock::now() < end)
    {
        presets.stepPreset (+1);
        serveMessages (1ms);
    }
    saving = false;
    stateThread.join();

    EXPECT_GT (roundTrips.load(), 20);
    EXPECT_EQ (foreignNames.load(), 0) << "every block names a preset that was loaded";

    ASSERT_TRUE (presets.loadPreset ("Guitar - Dub Tape"));
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    Processor reopened;
    restore (reopened, saved);
    EXPECT_EQ (reopened.getPresetManager().getCurrentPresetName(), "Guitar - Dub Tape");
}

/** A lone 100 ms echo, full wet, the tone filter wide open: a whole number of samples at every
    rate below. */
const ProcessorHarness::ParameterValues singleEcho { { model::time.id, 100.0f },    { model::sync.id, 0.0f },
                                                  { model::feedback.id, 0.0f },  { model::tone.id, 20000.0f },
                                                  { model::pingpong.id, 0.0f },  { model::mix.id, 100.0f },
                                                  { ParameterFactory::bypassId, 0.0f } };

/** Host blocks of random size from 1 to twice the maximum with every parameter at random. */
float playDirtyBurst (ProcessorHarness& engine, juce::Random& random, int samples)
{
    juce::AudioBuffer<float> block (2, 2 * engine.maxBlockSize);
    float loudest = 0.0f;
    for (int done = 0; done < samples;)
    {
        const auto size = 1 + random.nextInt (2 * engine.maxBlockSize);
        block.setSize (2, size, false, false, true);
        fillWithNoise (block, random);
        automateAllAtRandom (engine.processor, random);
        engine.process (block);
        loudest = std::max (loudest, peakOf (block));
        done += size;
    }
    return loudest;
}

TEST (HostStress, EchoLandsOnTimeAfterEveryReprepare)
{
    struct RateCase
    {
        double sampleRate;
        int maxBlockSize;
        int echoSample;
    };
    // Ends where it started, after every other rate has been through the same instance.
    const RateCase cases[] = {
        { 44100.0, 512, 4410 },    { 96000.0, 64, 9600 }, { 22050.0, 1, 2205 },
        { 192000.0, 4096, 19200 }, { 48000.0, 37, 4800 }, { 44100.0, 512, 4410 },
    };

    ProcessorHarness engine (singleEcho);
    juce::Random random (3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.maxBlockSize));
        // The previous rate's burst left the lines full of loud repeats; preparing must clear them.
        for (const auto& [id, value] : singleEcho)
            engine.set (id, value);
        engine.prepare (c.sampleRate, c.maxBlockSize);

        const auto out = engine.render (kelm::test::impulse (2, c.echoSample + c.echoSample / 2, 0.5f));
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = out.getReadPointer (channel);
            for (int i = 0; i < c.echoSample; ++i)
                ASSERT_EQ (y[i], 0.0f) << "channel " << channel << " sample " << i;
            EXPECT_NE (y[c.echoSample], 0.0f) << "channel " << channel;
            // How sharp the first samples are depends on the rate; the peak comes within 0.5 ms.
            float onsetPeak = 0.0f;
            for (int i = c.echoSample; i <= c.echoSample + (int) (0.0005 * c.sampleRate); ++i)
                onsetPeak = std::max (onsetPeak, std::abs (y[i]));
            EXPECT_GT (onsetPeak, 0.1f) << "channel " << channel;
        }
        EXPECT_LE (peakOf (out), outputBound);

        EXPECT_LE (playDirtyBurst (engine, random, (int) (0.2 * c.sampleRate)), outputBound);
    }
}

TEST (HostStress, EveryParameterAutomatedEvery32Samples)
{
    constexpr int hostBlock = 512;
    constexpr int automationStep = 32;
    ProcessorHarness engine ({}, 48000.0, hostBlock);
    juce::Random random (11);
    juce::AudioBuffer<float> block (2, hostBlock);
    float loudest = 0.0f;

    // Each lane wanders in large random steps and rests at its ends whenever it runs into them,
    // so the corners (full wet, 95 % feedback, darkest tone) get their share of the time.
    const auto& parameters = engine.processor.getParameters();
    std::vector<float> lanes ((size_t) parameters.size(), 0.5f);
    for (int done = 0; done < 5 * 48000; done += hostBlock)
    {
        engine.playHead.bpm = 30.0 + 270.0 * random.nextDouble();
        fillWithNoise (block, random);
        for (int offset = 0; offset < hostBlock; offset += automationStep)
        {
            for (size_t i = 0; i < lanes.size(); ++i)
            {
                lanes[i] = juce::jlimit (0.0f, 1.0f, lanes[i] + 0.3f * (2.0f * random.nextFloat() - 1.0f));
                automate (*parameters[(int) i], lanes[i]);
            }
            juce::AudioBuffer<float> step (block.getArrayOfWritePointers(), 2, offset, automationStep);
            engine.process (step);
        }
        loudest = std::max (loudest, peakOf (block));
    }
    EXPECT_LE (loudest, outputBound);

    // Once the automation stops at no mix and no bypass, the smoothing settles on the input exactly.
    engine.set (model::mix.id, 0.0f);
    engine.set (ParameterFactory::bypassId, 0.0f);
    fillWithNoise (block, random);
    for (int i = 0; i < 10; ++i)
        engine.process (block);
    fillWithNoise (block, random);
    const auto out = engine.render (block);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < hostBlock; ++i)
            ASSERT_EQ (out.getSample (channel, i), block.getSample (channel, i)) << channel << " " << i;
}

TEST (HostStress, EditorOpensAndClosesWhileAudioPlays)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 128);
    AudioThread audio (processor, 128, 5);
    juce::Random random (13);

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (processor.getActiveEditor(), editor.get());
        editor->addToDesktop (0);
        editor->setVisible (true);

        // The host automates while the window shows the parameters.
        for (int i = 0; i < 5; ++i)
        {
            automateAllAtRandom (processor, random);
            serveMessages (8ms);
        }
        const auto blocksBefore = audio.blocks();
        editor.reset();
        EXPECT_EQ (processor.getActiveEditor(), nullptr);
        EXPECT_TRUE (serveMessagesUntil ([&] { return audio.blocks() > blocksBefore; }, 2000ms))
            << "the audio thread stalled";
    }
    audio.stop();
    EXPECT_LE (audio.loudest(), outputBound);
}
} // namespace

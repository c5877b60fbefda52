/*
 * Exercises the ProcessorBase frame through a small subclass that records each processDsp call and
 * halves the signal. The tests check how processBlock splits host blocks in place into pieces no
 * longer than the prepared size. They check that unprepared, released or empty blocks pass
 * untouched, that a zero block size still works, and which bus layouts the frame accepts. They
 * also check the single fixed program and that the frame appends a bypass parameter last. The
 * final test checks that the delay's state manager answers unknown ids with one shared
 * placeholder.
 */
#include "core/ProcessorBase.h"
#include "plugins/delay/processor/Processor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kelm::core::ProcessorBase;

/** A frame that records what reaches its hooks. */
class RecordingProcessor : public ProcessorBase
{
public:
    // The flag sets whether the frame rejects mono layouts. The one-parameter layout gives the
    // frame something to append bypass after.
    explicit RecordingProcessor (bool stereoOnly = false)
        : ProcessorBase ({ "Recorder", "0.1.0", 1, stereoOnly }, makeLayout(), {})
    {
    }

    // The first-sample pointer shows whether a piece is a view into the host buffer and where it
    // starts.
    struct Call
    {
        const float* firstSample;
        int numSamples;
        int numChannels;
    };

    std::vector<Call> calls;
    // Stays -1 until prepareDsp runs, so a test can see the size the frame passed on.
    int preparedBlockSize = -1;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

protected:
    void prepareDsp (double, int maxBlockSize) override { preparedBlockSize = maxBlockSize; }

    void processDsp (juce::AudioBuffer<float>& buffer) override
    {
        calls.push_back ({ buffer.getReadPointer (0), buffer.getNumSamples(), buffer.getNumChannels() });
        // Halving the samples lets later checks tell which samples went through processDsp.
        buffer.applyGain (0.5f);
    }

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain", 0.0f,
                                                                 1.0f, 0.5f));
        return layout;
    }
};

// Sample i of every channel holds i + 1, so each value gives its index and no sample is zero.
juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, 1.0f + (float) i);
    return buffer;
}

TEST (ProcessorFrame, SplitsLargeBlocksOverTheHostsMemory)
{
    RecordingProcessor processor;
    // Prepared for 512 samples, so a 1000-sample block has to arrive in two pieces.
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    auto buffer = rampBuffer (2, 1000);
    processor.processBlock (buffer, midi);

    ASSERT_EQ (processor.calls.size(), 2u);
    EXPECT_EQ (processor.calls[0].numSamples, 512);
    EXPECT_EQ (processor.calls[1].numSamples, 488);
    // Both pieces point into the host's own buffer, the second one 512 samples in, so the frame
    // processes in place without copying.
    EXPECT_EQ (processor.calls[0].firstSample, buffer.getReadPointer (0));
    EXPECT_EQ (processor.calls[1].firstSample, buffer.getReadPointer (0) + 512);
    EXPECT_EQ (processor.calls[1].numChannels, 2);
    // Sample 999 held 1000 and now holds 500, so the shorter last piece was processed too.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 999), 500.0f);

    processor.calls.clear();
    auto whole = rampBuffer (2, 512);
    processor.processBlock (whole, midi);
    ASSERT_EQ (processor.calls.size(), 1u);
    EXPECT_EQ (processor.calls[0].numSamples, 512);
}

TEST (ProcessorFrame, UnpreparedOrEmptyBlocksPassUntouched)
{
    RecordingProcessor processor;
    juce::MidiBuffer midi;

    auto beforePrepare = rampBuffer (2, 64);
    processor.processBlock (beforePrepare, midi);
    // Still 64, so neither processDsp nor its gain ran before prepareToPlay.
    EXPECT_FLOAT_EQ (beforePrepare.getSample (0, 63), 64.0f);

    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> noSamples (2, 0);
    processor.processBlock (noSamples, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    processor.processBlock (noChannels, midi);
    EXPECT_TRUE (processor.calls.empty());

    // After release, the frame again passes audio through without calling processDsp.
    processor.releaseResources();
    auto afterRelease = rampBuffer (2, 64);
    processor.processBlock (afterRelease, midi);
    EXPECT_FLOAT_EQ (afterRelease.getSample (1, 10), 11.0f);
    EXPECT_TRUE (processor.calls.empty());
}

TEST (ProcessorFrame, ZeroBlockSizeProcessesOneSampleAtATime)
{
    RecordingProcessor processor;
    // A maximum block size of 0 reaches prepareDsp as 1. Blocks are then handed over one sample
    // per call.
    processor.prepareToPlay (48000.0, 0);
    EXPECT_EQ (processor.preparedBlockSize, 1);

    juce::MidiBuffer midi;
    auto buffer = rampBuffer (1, 3);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (processor.calls.size(), 3u);
    for (const auto& call : processor.calls)
        EXPECT_EQ (call.numSamples, 1);
}

TEST (ProcessorFrame, AcceptsMatchingMonoOrStereoOnly)
{
    using Set = juce::AudioChannelSet;
    struct LayoutCase
    {
        Set in, out;
        bool stereoOnly, accepted;
    };
    // Input and output must match and be mono or stereo. With stereoOnly set, only stereo is
    // accepted.
    const LayoutCase cases[] = {
        { Set::stereo(), Set::stereo(), false, true },    { Set::mono(), Set::mono(), false, true },
        { Set::mono(), Set::stereo(), false, false },     { Set::stereo(), Set::mono(), false, false },
        { Set::disabled(), Set::disabled(), false, false }, { Set::create5point1(), Set::create5point1(), false, false },
        { Set::mono(), Set::mono(), true, false },        { Set::stereo(), Set::stereo(), true, true },
    };
    for (const auto& c : cases)
    {
        RecordingProcessor processor (c.stereoOnly);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << " stereoOnly " << c.stereoOnly;
    }
}

TEST (ProcessorFrame, OneNamedProgramThatIgnoresChanges)
{
    RecordingProcessor processor;
    // Both calls are expected to leave the one program and its name unchanged.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

TEST (ProcessorFrame, BypassIsTheLastHostParameter)
{
    RecordingProcessor processor;
    const auto& parameters = processor.getParameters();
    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The frame adds bypass after the subclass's own parameters.
    EXPECT_EQ (parameters.getLast(), bypass);
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (bypass)->getParameterID(), "bypass");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
}

TEST (StateManagerLookup, MissingIdsShareOnePlaceholder)
{
    kelm::plugins::kelmdelay::Processor processor;
    auto& state = processor.getStateManager();
    const auto hostParameterCount = processor.getParameters().size();

    EXPECT_EQ (state.getParameter ("time").getParameterID(), "time");
    EXPECT_EQ (&state.getParameter ("bypass"), processor.getBypassParameter());

    // Every unknown id returns the same placeholder object, and asking for it adds nothing to the
    // host's parameters.
    auto& missing = state.getParameter ("delta");
    EXPECT_EQ (missing.getParameterID(), "__missing__");
    EXPECT_EQ (missing.getName (32), "Missing");
    EXPECT_EQ (&state.getParameter ("nothing"), &missing);
    EXPECT_EQ (processor.getParameters().size(), hostParameterCount);
}
} // namespace

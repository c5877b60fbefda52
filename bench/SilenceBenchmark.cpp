#include "RegisteredBenchmarks.h"
#include "plugins/delay/processor/Processor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::Processor;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;
constexpr int instances = 64;

/** One instance as a host runs it: its own block, refilled with its input before every call. */
struct Instance
{
    explicit Instance (bool silentInput) : input (2, blockSize), work (2, blockSize)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        juce::Random random (1);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        // A second of noise, then, for an idle one, silence for long enough that the echoes
        // at the default settings (350 ms, feedback 35 %) have died to exact zeros.
        const auto seconds = [] (double s) { return (int) (s * sampleRate) / blockSize; };
        for (int i = 0; i < seconds (1.0); ++i)
            processBlock();
        if (silentInput)
        {
            input.clear();
            for (int i = 0; i < seconds (60.0); ++i)
                processBlock();
        }
    }

    void processBlock()
    {
        fillBlock();
        processor.processBlock (work, midi);
    }

    /** The host's share of a block: its input into the instance's buffer. */
    void fillBlock()
    {
        for (int channel = 0; channel < 2; ++channel)
            work.copyFrom (channel, 0, input, channel, 0, blockSize);
    }

    Processor processor;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
};

/** One block through each of 64 instances per iteration, the first `idle` of them fed silence. */
void processInstances (benchmark::State& state, int idle)
{
    // As the audio threads of most hosts run.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport();
    std::vector<std::unique_ptr<Instance>> all;
    for (int i = 0; i < instances; ++i)
        all.push_back (std::make_unique<Instance> (i < idle));

    for (int i = 0; i < idle; ++i)
        if (! all[(std::size_t) i]->processor.isOutputSilent())
        {
            state.SkipWithError ("an instance fed silence is not idle");
            return;
        }

    for (auto _ : state)
        for (auto& instance : all)
            instance->processBlock();
    state.counters["instanceBlock"] = benchmark::Counter ((double) state.iterations() * instances,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The host's copies alone, to take out of the figures above: what the plug-in itself costs. */
void fillInstances (benchmark::State& state)
{
    std::vector<std::unique_ptr<Instance>> all;
    for (int i = 0; i < instances; ++i)
        all.push_back (std::make_unique<Instance> (false));
    for (auto _ : state)
        for (auto& instance : all)
            instance->fillBlock();
    state.counters["instanceBlock"] = benchmark::Counter ((double) state.iterations() * instances,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE (processInstances, active, 0);
BENCHMARK_CAPTURE (processInstances, halfIdle, instances / 2);
BENCHMARK_CAPTURE (processInstances, idle, instances);
BENCHMARK (fillInstances);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return kelm::bench::runRegisteredBenchmarks (argc, argv);
}

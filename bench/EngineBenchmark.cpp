/*
 * Times BenchRun one block at a time for each scenario, the Kelm engine beside the stock engine
 * where both are registered, and reports the cost per stereo frame. BenchRun's constructor has
 * already warmed the engine up, so only the loop's blocks are timed.
 */
#include "BenchRun.h"
#include "RegisteredBenchmarks.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
using kelm::bench::BenchRun;
using kelm::bench::Scenario;

void processBlocks (benchmark::State& state, bool stockEngine, Scenario scenario)
{
    BenchRun run (stockEngine, scenario);
    for (auto _ : state)
        run.processBlock();
    const auto frames = (double) state.iterations() * kelm::bench::benchBlockSize;
    // kIsRate divides the frame count by the elapsed seconds and kInvert turns that over, so the
    // counter reads seconds per frame: 1000 iterations of 512 frames in 0.1 s give 5.12 million
    // frames a second, about 195 ns a frame.
    state.counters["frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE (processBlocks, Kelm / steady, false, Scenario::steadyState);
BENCHMARK_CAPTURE (processBlocks, Stock / steady, true, Scenario::steadyState);
BENCHMARK_CAPTURE (processBlocks, Kelm / crossfade, false, Scenario::crossfade);
BENCHMARK_CAPTURE (processBlocks, Stock / crossfade, true, Scenario::crossfade);
BENCHMARK_CAPTURE (processBlocks, Kelm / pingpong, false, Scenario::pingPong);
BENCHMARK_CAPTURE (processBlocks, Stock / pingpong, true, Scenario::pingPong);
// Only the Kelm engine is measured on the two tail scenarios.
BENCHMARK_CAPTURE (processBlocks, Kelm / loudtail, false, Scenario::loudTail);
BENCHMARK_CAPTURE (processBlocks, Kelm / quiettail, false, Scenario::quietTail);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    return kelm::bench::runRegisteredBenchmarks (argc, argv);
}

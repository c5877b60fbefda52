#include "BenchRun.h"

namespace kelm::bench
{
BenchRun::BenchRun (bool stockEngine, Scenario whichScenario)
    : engine (stockEngine ? makeStockEngine (benchSampleRate, benchBlockSize)
                          : makeKelmEngine (benchSampleRate, benchBlockSize)),
      scenario (whichScenario),
      input (2, benchBlockSize),
      work (2, benchBlockSize)
{
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < benchBlockSize; ++i)
            input.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    // Three seconds, so the lines are full and the repeats circulate.
    for (int i = 0; i < (int) (3.0 * benchSampleRate) / benchBlockSize; ++i)
        processBlock();

    // Then half a minute of silence: the tail sinks far below the smallest normal float.
    if (scenario == Scenario::quietTail)
    {
        input.clear();
        for (int i = 0; i < (int) (30.0 * benchSampleRate) / benchBlockSize; ++i)
            processBlock();
    }
}

void BenchRun::processBlock()
{
    // As a host's frame does before the engine runs.
    const juce::ScopedNoDenormals noDenormals;
    work.makeCopyOf (input, true);
    engine->process (work, settingsFor (scenario, block++));
}
} // namespace kelm::bench

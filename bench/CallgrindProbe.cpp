// Processes a fixed number of blocks with callgrind's instrumentation on only around them, so
// the instruction count divides cleanly into frames. Usage: kelm_callgrind_probe kelm|stock
// steady|crossfade|pingpong blocks
#include "BenchRun.h"

#include <juce_events/juce_events.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>

int main (int argc, char** argv)
{
    using kelm::bench::Scenario;
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s kelm|stock steady|crossfade|pingpong blocks\n", argv[0]);
        return 2;
    }
    const auto scenario = std::strcmp (argv[2], "crossfade") == 0  ? Scenario::crossfade
                          : std::strcmp (argv[2], "pingpong") == 0 ? Scenario::pingPong
                                                                   : Scenario::steadyState;
    const juce::ScopedJuceInitialiser_GUI juce;
    kelm::bench::BenchRun run (std::strcmp (argv[1], "stock") == 0, scenario);
    const auto blocks = std::atoi (argv[3]);

    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < blocks; ++i)
        run.processBlock();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf ("frames %d\n", blocks * kelm::bench::benchBlockSize);
    return 0;
}

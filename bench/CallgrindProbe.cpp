// Processes a fixed number of blocks with callgrind's instrumentation on only around them, so
// the instruction count divides cleanly into frames. Usage: kelm_callgrind_probe kelm|stock
// steady|crossfade|pingpong|loudtail|quiettail blocks
#include "BenchRun.h"

#include <juce_events/juce_events.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace
{
using kelm::bench::Scenario;

std::optional<Scenario> scenarioNamed (const char* name)
{
    const std::pair<const char*, Scenario> scenarios[] = {
        { "steady", Scenario::steadyState }, { "crossfade", Scenario::crossfade }, { "pingpong", Scenario::pingPong },
        { "loudtail", Scenario::loudTail },  { "quiettail", Scenario::quietTail },
    };
    for (const auto& [scenarioName, scenario] : scenarios)
        if (std::strcmp (name, scenarioName) == 0)
            return scenario;
    return std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    // A misspelt name must not measure another scenario under its name.
    const auto scenario = argc == 4 ? scenarioNamed (argv[2]) : std::nullopt;
    const auto isStock = argc == 4 && std::strcmp (argv[1], "stock") == 0;
    const auto blocks = argc == 4 ? std::atoi (argv[3]) : 0;
    if (! scenario || (! isStock && std::strcmp (argv[1], "kelm") != 0) || blocks <= 0)
    {
        std::fprintf (stderr, "usage: %s kelm|stock steady|crossfade|pingpong|loudtail|quiettail blocks\n", argv[0]);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    kelm::bench::BenchRun run (isStock, *scenario);

    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < blocks; ++i)
        run.processBlock();
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf ("frames %d\n", blocks * kelm::bench::benchBlockSize);
    return 0;
}

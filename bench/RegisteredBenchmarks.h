#pragma once

namespace kelm::bench
{
/** Runs the benchmarks registered so far with Google Benchmark's command line; returns the exit
    code for main (1 for an argument it does not know). */
int runRegisteredBenchmarks (int& argc, char** argv);
} // namespace kelm::bench

/*
 * Maps a scenario and a block number to that block's settings; crossfade switches between 350 and
 * 420 ms on even and odd blocks, so block 3 gets 420 ms.
 */
#include "Scenario.h"

namespace kelm::bench
{
Settings settingsFor (Scenario scenario, int block)
{
    Settings settings;
    if (scenario == Scenario::crossfade)
        settings.delayMs = block % 2 == 0 ? 350.0 : 420.0;
    settings.pingPong = scenario == Scenario::pingPong;
    if (scenario == Scenario::loudTail || scenario == Scenario::quietTail)
    {
        settings.delayMs = 20.0;
        settings.feedback = 0.95f;
        settings.toneHz = 500.0f;
    }
    return settings;
}
} // namespace kelm::bench

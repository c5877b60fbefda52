#include "Scenario.h"

namespace kelm::bench
{
Settings settingsFor (Scenario scenario, int block)
{
    Settings settings;
    if (scenario == Scenario::crossfade)
        settings.delayMs = block % 2 == 0 ? 350.0 : 420.0;
    settings.pingPong = scenario == Scenario::pingPong;
    return settings;
}
} // namespace kelm::bench

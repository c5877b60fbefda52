#include "Scenario.h"

namespace kelm::bench
{
Settings settingsFor (Scenario scenario, int block)
{
    Settings settings;
    if (scenario == Scenario::crossfade)
        settings.timeMs = block % 2 == 0 ? 350.0f : 420.0f;
    settings.pingPong = scenario == Scenario::pingPong;
    return settings;
}
} // namespace kelm::bench

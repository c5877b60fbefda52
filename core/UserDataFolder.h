#pragma once

#include <juce_core/juce_core.h>

namespace kelm::core
{
/** The per-user folder "Kelm Audio" inside the roaming application-data folder, which holds
    every file the family's plug-ins write for a user. Not created here. */
juce::File userDataFolder();
} // namespace kelm::core

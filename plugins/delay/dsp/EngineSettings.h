#pragma once

#include "DelayEngine.h"
#include "DelayModel.h"

namespace kelm::plugins::kelmdelay
{
/** The engine's settings for the parameters' values: a synced time as its note's length at bpm,
    the shares the engine runs at for percentages. */
DelayEngine::Settings engineSettingsFor (const model::Values& values, double bpm) noexcept;
} // namespace kelm::plugins::kelmdelay

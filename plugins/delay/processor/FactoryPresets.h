#pragma once

#include "core/FactoryPreset.h"

#include <vector>

namespace kelm::plugins::kelmdelay
{
/** The delay's built-in presets in display order, built fresh on every call. */
std::vector<kelm::core::FactoryPreset> makeFactoryPresets();
} // namespace kelm::plugins::kelmdelay

#pragma once

#include <array>

namespace kelm::gui
{
/** The window sizes an editor offers, as scales of its base size: those a DAW offers a plug-in's
    window on a scaled display. */
inline constexpr std::array<float, 4> offeredScales { 1.0f, 1.25f, 1.5f, 2.0f };
} // namespace kelm::gui

#pragma once

namespace kelm::plugins::kelmdelay
{
/** The length in milliseconds of the "sync" choice at index (model::noteValues) at bpm; 0 for
    free time, an unknown index or a tempo that is not positive. */
double noteLengthMs (int index, double bpm) noexcept;
} // namespace kelm::plugins::kelmdelay

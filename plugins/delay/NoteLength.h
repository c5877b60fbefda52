#pragma once

namespace kelm::plugins::kelmdelay
{
/** The length in milliseconds of the "sync" choice at index (1 = "1/1" ... 12 = "1/16T") at
    bpm; 0 for free time, an unknown index or a tempo that is not positive. */
double noteLengthMs (int index, double bpm) noexcept;
} // namespace kelm::plugins::kelmdelay

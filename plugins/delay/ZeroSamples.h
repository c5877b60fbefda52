#pragma once

#include <cstdint>
#include <cstring>

namespace kelm::plugins::kelmdelay
{
/** Whether every one of n samples is zero (either sign; NaN is not). ORs the samples' bits
    without their signs, which compilers turn into a few wide integer operations, where a
    comparison of each float stays one sample a step. */
inline bool areAllZero (const float* samples, int n) noexcept
{
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t sample;
        std::memcpy (&sample, samples + i, sizeof sample);
        bits |= sample;
    }
    return (bits & 0x7fffffffu) == 0;
}
} // namespace kelm::plugins::kelmdelay

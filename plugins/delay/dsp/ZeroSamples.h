#pragma once

#include <cstdint>
#include <cstring>

namespace kelm::plugins::kelmdelay
{
/** Whether every one of n samples is zero (either sign; NaN is not). ORs the samples' bits
    without their signs, which compilers turn into a few wide integer operations, where a
    comparison of each float stays one sample a step. Thirty-two samples at a time, and out at
    the first group that holds anything: sound costs one group, silence the whole scan. */
inline bool areAllZero (const float* samples, int n) noexcept
{
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;
    const auto bitsOf = [samples] (int i) {
        std::uint32_t sample;
        std::memcpy (&sample, samples + i, sizeof sample);
        return sample;
    };
    int i = 0;
    for (; i + 32 <= n; i += 32)
    {
        std::uint32_t bits = 0;
        for (int k = 0; k < 32; ++k)
            bits |= bitsOf (i + k);
        if ((bits & magnitudeBits) != 0)
            return false;
    }
    std::uint32_t bits = 0;
    for (; i < n; ++i)
        bits |= bitsOf (i);
    return (bits & magnitudeBits) == 0;
}
} // namespace kelm::plugins::kelmdelay

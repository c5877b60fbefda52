#include "plugins/delay/FloatPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
using kelm::plugins::kelmdelay::FloatPair;

// The same bits, or both NaN: which NaN an operation returns is of no concern.
bool sameFloat (float a, float b)
{
    std::uint32_t bitsA, bitsB;
    std::memcpy (&bitsA, &a, sizeof a);
    std::memcpy (&bitsB, &b, sizeof b);
    return bitsA == bitsB || (std::isnan (a) && std::isnan (b));
}

// Stereo code on pairs must give the very samples of the float code it replaces, so every lane
// is compared bit for bit with the float operation: infinities, signed zeros, subnormals and NaN,
// where min and max must pick the same operand as std::min and std::max.
TEST (FloatPair, EachLaneMatchesFloatArithmeticBitForBit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, 3e38f, inf, -inf, nan, 0.1f };

    for (const auto a : values)
        for (const auto b : values)
        {
            // a and b meet in the left lane, b and a in the right one.
            const FloatPair x (a, b), y (b, a);
            struct Case
            {
                const char* name;
                FloatPair pair;
                float left, right;
            };
            const Case cases[] = {
                { "+", x + y, a + b, b + a },
                { "-", x - y, a - b, b - a },
                { "*", x * y, a * b, b * a },
                { "/", x / y, a / b, b / a },
                { "min", min (x, y), std::min (a, b), std::min (b, a) },
                { "max", max (x, y), std::max (a, b), std::max (b, a) },
                { "finiteOrZero", finiteOrZero (x), std::isfinite (a) ? a : 0.0f, std::isfinite (b) ? b : 0.0f },
                { "swapLanes", swapLanes (x), b, a },
                { "joinLanes", joinLanes (x, y), a, a },
            };
            for (const auto& c : cases)
            {
                EXPECT_TRUE (sameFloat (c.pair.left(), c.left)) << c.name << " " << a << " " << b;
                EXPECT_TRUE (sameFloat (c.pair.right(), c.right)) << c.name << " " << b << " " << a;
            }
        }
}
} // namespace

#include "plugins/delay/dsp/FloatLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::Float4;
using kelm::plugins::kelmdelay::FloatPair;
using kelm::plugins::kelmdelay::zeroBelow;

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

// Four frames at once must give the very samples of one frame at a time, so every lane is
// compared bit for bit with the float operation, NaN and infinities included.
TEST (Float4, EachLaneMatchesFloatArithmeticBitForBit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, 3e38f, inf, -inf, nan, 0.1f };

    for (const auto a : values)
        for (const auto b : values)
        {
            // Each operand pair meets in both orders, and beside a lane of plain numbers.
            const std::array<float, 4> xs { a, b, a, 0.5f }, ys { b, a, 2.0f, b };
            const auto x = Float4::load (xs.data()), y = Float4::load (ys.data());
            struct Case
            {
                const char* name;
                Float4 lanes;
                float (*expected) (float, float);
            };
            const Case cases[] = {
                { "+", x + y, [] (float p, float q) { return p + q; } },
                { "-", x - y, [] (float p, float q) { return p - q; } },
                { "*", x * y, [] (float p, float q) { return p * q; } },
                { "/", x / y, [] (float p, float q) { return p / q; } },
                { "min", min (x, y), [] (float p, float q) { return std::min (p, q); } },
                { "max", max (x, y), [] (float p, float q) { return std::max (p, q); } },
                { "finiteOrZero", finiteOrZero (x), [] (float p, float) { return std::isfinite (p) ? p : 0.0f; } },
                { "zeroBelow", zeroBelow (x, 1.0f), [] (float p, float) { return zeroBelow (p, 1.0f); } },
            };
            for (const auto& c : cases)
            {
                std::array<float, 4> got {};
                c.lanes.store (got.data());
                for (std::size_t lane = 0; lane < 4; ++lane)
                    EXPECT_TRUE (sameFloat (got[lane], c.expected (xs[lane], ys[lane])))
                        << c.name << " lane " << lane << ": " << xs[lane] << ", " << ys[lane];
            }
        }
}

TEST (Float4, SpreadLaneFillsEveryLaneWithTheChosenOne)
{
    alignas (16) const std::array<float, 4> samples { 1.0f, -2.0f, 3.5f, -0.0f };
    const auto x = Float4::loadAligned (samples.data());
    const std::array<Float4, 4> spread { x.spreadLane<0>(), x.spreadLane<1>(), x.spreadLane<2>(), x.spreadLane<3>() };
    for (std::size_t from = 0; from < 4; ++from)
    {
        std::array<float, 4> got {};
        spread[from].store (got.data());
        for (const auto lane : got)
            EXPECT_TRUE (sameFloat (lane, samples[from])) << "lane " << from;
    }
}

TEST (Float4, SampleGroupsCoverEveryIndexOnceFourAtATimeFirst)
{
    for (int n = 0; n <= 9; ++n)
    {
        std::vector<int> visits ((std::size_t) n);
        int wholeGroups = 0;
        kelm::plugins::kelmdelay::forEachSampleGroup (n, [&] (int first, auto lanes) {
            constexpr auto width = std::is_same_v<decltype (lanes), Float4> ? 4 : 1;
            wholeGroups += width == 4;
            for (int i = first; i < first + width; ++i)
                ++visits[(std::size_t) i];
        });
        EXPECT_EQ (wholeGroups, n / 4) << n;
        EXPECT_EQ (std::count (visits.begin(), visits.end(), 1), n) << n;
    }
}
} // namespace

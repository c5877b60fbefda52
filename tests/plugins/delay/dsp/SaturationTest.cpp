#include "plugins/delay/dsp/DelayEngine.h"
#include "plugins/delay/dsp/FloatLanes.h"
#include "plugins/delay/dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::DelayEngine;
using kelm::plugins::kelmdelay::FloatPair;
using kelm::plugins::kelmdelay::fastTanh;

struct Deviation
{
    double largest = 0.0;
    std::uint64_t nanMismatches = 0;
};

Deviation compareBitPatterns (std::uint64_t first, std::uint64_t end)
{
    Deviation result;
    for (auto bits = first; bits < end; ++bits)
    {
        const auto pattern = (std::uint32_t) bits;
        float x;
        std::memcpy (&x, &pattern, sizeof x);
        const auto expected = std::tanh (x);
        const auto actual = fastTanh (x);
        if (std::isnan (expected) || std::isnan (actual))
            result.nanMismatches += std::isnan (expected) != std::isnan (actual) ? 1 : 0;
        else
            result.largest = std::max (result.largest, std::abs ((double) expected - (double) actual));
    }
    return result;
}

/** How many floats a paired fastTanh gives other bits for than the float one (any NaN counts as
    the same). Patterns go in pairs: an even one in the left lane, the next odd one in the right. */
std::uint64_t countPairMismatches (std::uint64_t first, std::uint64_t end)
{
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b)); };
    std::uint64_t mismatches = 0;
    for (auto bits = first & ~std::uint64_t { 1 }; bits < end; bits += 2)
    {
        const std::uint32_t patterns[] = { (std::uint32_t) bits, (std::uint32_t) bits + 1 };
        float x[2];
        std::memcpy (x, patterns, sizeof x);
        const auto pair = fastTanh (FloatPair (x[0], x[1]));
        mismatches += (same (pair.left(), fastTanh (x[0])) ? 0 : 1) + (same (pair.right(), fastTanh (x[1])) ? 0 : 1);
    }
    return mismatches;
}

/** Runs compare over all 2^32 float bit patterns (zeros, subnormals, huge values, infinities,
    NaNs), split into ranges across the cores; one result per range. */
template <typename Compare>
auto overEveryBitPattern (Compare compare)
{
    constexpr std::uint64_t patterns = std::uint64_t { 1 } << 32;
    const auto threads = std::max (1u, std::thread::hardware_concurrency());
    std::vector<decltype (compare (0, 0))> results (threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back ([&results, &compare, t, threads] {
            results[t] = compare (patterns * t / threads, patterns * (t + 1) / threads);
        });
    for (auto& worker : workers)
        worker.join();
    return results;
}

TEST (Saturation, FastTanhMatchesStdTanhForEveryFloat)
{
    for (const auto& result : overEveryBitPattern (compareBitPatterns))
    {
        EXPECT_LE (result.largest, 1e-6);
        EXPECT_EQ (result.nanMismatches, 0u);
    }
}

// Both channels' saturation runs on pairs; each lane must be the float function, so the bound
// above holds for it too.
TEST (Saturation, PairedFastTanhEqualsTheFloatOneForEveryFloat)
{
    for (const auto mismatches : overEveryBitPattern (countPairMismatches))
        EXPECT_EQ (mismatches, 0u);
}

/** The peak of a 1 kHz tone at this amplitude, echoed once by the engine as it runs, full wet
    with the tone open, once its filters have settled. */
float echoedPeak (float amplitude)
{
    constexpr double rate = 48000.0;
    constexpr int delay = 4800; // 100 ms
    DelayEngine::Settings settings;
    settings.delayMs = 100.0;
    settings.feedback = 0.0f;
    settings.toneHz = 20000.0f;
    settings.mix = 1.0f;
    DelayEngine engine;
    engine.prepare (rate, settings);

    juce::AudioBuffer<float> buffer (2, 2 * delay);
    buffer.clear();
    for (int i = 0; i < delay; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample (channel, i, amplitude * (float) std::sin (2.0 * 3.14159265358979 * 1000.0 * i / rate));
    engine.process (buffer, settings);

    const auto settled = delay / 20;
    return buffer.getMagnitude (0, delay + settled, delay - 2 * settled);
}

// What the engine runs: every repeat through tanh. A quiet repeat passes as it is (the filters'
// gain at 1 kHz, measured there, is within 2 % of 1), a loud one is bent towards full scale and
// never passes it.
TEST (Saturation, TheEngineBendsLoudRepeatsTowardsFullScale)
{
    const auto quiet = 0.001f;
    const auto gain = echoedPeak (quiet) / quiet;
    EXPECT_NEAR (gain, 1.0f, 0.02f);
    for (const auto amplitude : { 0.5f, 1.0f, 3.0f, 40.0f })
    {
        const auto peak = echoedPeak (amplitude);
        EXPECT_NEAR (peak, std::tanh (amplitude * gain), 3e-3f) << "amplitude " << amplitude;
        EXPECT_LE (peak, 1.0f) << "amplitude " << amplitude;
    }
}
} // namespace

#include "ProcessorHarness.h"
#include "plugins/delay/dsp/DelayEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::DelayEngine;
using Settings = DelayEngine::Settings;

/** The engine's output as it stood before any rework for speed, rendered by this test and kept
    in tests/fixtures/engine-reference.f32 (little-endian floats, case after case, left and right
    interleaved). A rework of the arithmetic must keep within tolerance of it. To write it anew,
    on purpose only, run this test with KELM_WRITE_ENGINE_REFERENCE=1; it then skips. */
constexpr int framesPerCase = 4000;
constexpr float tolerance = 1.0e-6f;
constexpr std::array<double, 3> sampleRates { 44100.0, 48000.0, 96000.0 };
// Host blocks of odd sizes, so runs split anywhere, down to a single frame.
constexpr std::array<int, 6> blockSizes { 200, 1, 37, 64, 128, 511 };

/** Short delays with strong feedback, so many repeats land inside the case. */
constexpr Settings steady { 11.3, 0.8f, 5000.0f, false, 0.5f };

/** Every setting moves from block to block, ping-pong switching every third. */
Settings movingAt (int block)
{
    const auto phase = (float) block * 0.37f;
    const auto fraction = phase - std::floor (phase);
    return { 3.0 + 30.0 * (0.5 + 0.5 * std::sin (block * 0.7)), 0.95f * fraction,
             500.0f + 19500.0f * (1.0f - fraction), (block / 3) % 2 == 1, fraction };
}

/** Full-scale noise for the first half, then silence for the tail. */
juce::AudioBuffer<float> referenceInput()
{
    auto input = kelm::test::noise (2, framesPerCase, 0.95f, 7);
    input.clear (framesPerCase / 2, framesPerCase - framesPerCase / 2);
    return input;
}

/** Today's engine over one case, as interleaved stereo frames. */
std::vector<float> render (double sampleRate, bool moving)
{
    DelayEngine engine;
    engine.prepare (sampleRate, moving ? movingAt (0) : steady);
    auto buffer = referenceInput();
    int block = 0;
    for (int start = 0; start < framesPerCase; ++block)
    {
        const auto frames = std::min (blockSizes[(std::size_t) block % blockSizes.size()], framesPerCase - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, frames);
        engine.process (view, moving ? movingAt (block) : steady);
        start += frames;
    }
    std::vector<float> frames;
    for (int i = 0; i < framesPerCase; ++i)
        for (int channel = 0; channel < 2; ++channel)
            frames.push_back (buffer.getSample (channel, i));
    return frames;
}

std::vector<float> renderAllCases()
{
    std::vector<float> all;
    for (const auto rate : sampleRates)
        for (const auto moving : { false, true })
        {
            const auto one = render (rate, moving);
            all.insert (all.end(), one.begin(), one.end());
        }
    return all;
}

TEST (EngineReference, MatchesTheFrozenRenderAtEveryRateSteadyAndMoving)
{
    const juce::File file (KELM_ENGINE_REFERENCE);
    const auto rendered = renderAllCases();
    if (std::getenv ("KELM_WRITE_ENGINE_REFERENCE") != nullptr)
    {
        file.deleteFile();
        ASSERT_TRUE (file.appendData (rendered.data(), rendered.size() * sizeof (float)));
        GTEST_SKIP() << "reference written to " << file.getFullPathName();
    }

    juce::MemoryBlock stored;
    ASSERT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
    ASSERT_EQ (stored.getSize(), rendered.size() * sizeof (float));
    const auto* expected = static_cast<const float*> (stored.getData());

    const auto caseFloats = rendered.size() / (2 * sampleRates.size());
    for (std::size_t i = 0; i < rendered.size(); ++i)
        if (std::abs (rendered[i] - expected[i]) > tolerance)
        {
            const auto caseIndex = i / caseFloats;
            FAIL() << "at " << sampleRates[caseIndex / 2] << " Hz, " << (caseIndex % 2 == 1 ? "moving" : "steady")
                   << ", frame " << (i % caseFloats) / 2 << ", channel " << i % 2 << ": " << rendered[i]
                   << " against " << expected[i];
        }
}
} // namespace

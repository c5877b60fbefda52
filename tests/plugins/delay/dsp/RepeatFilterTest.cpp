#include "plugins/delay/dsp/RepeatFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::RepeatFilter;
using kelm::plugins::kelmdelay::SvfFilter;

/** The same chain stepped frame by frame, one channel: the tone low-pass, then the 100 Hz
    high-pass, with the filters' float coefficients, in Sample arithmetic. */
template <typename Sample>
class FrameByFrameChain
{
public:
    FrameByFrameChain (double sampleRate, float toneHz)
    {
        for (auto* filter : { &tone, &lowCut })
        {
            filter->setQ (0.70710677f);
            filter->setSampleRate (sampleRate);
        }
        lowCut.setType (SvfFilter::Type::highPass);
        lowCut.setCutoff (100.0f);
        lowCut.update();
        setTone (toneHz);
    }

    void setTone (float hertz)
    {
        tone.setCutoff (hertz);
        tone.update();
    }

    double process (float x) { return (double) lowCut.step (tone.step ((Sample) x, state[0], state[1]), state[2], state[3]); }

private:
    SvfFilter tone;
    SvfFilter lowCut;
    Sample state[4] {};
};

// Four frames a step must be as exact as the filters stepped frame by frame in float, which the
// engine did before: both are held against the chain stepped in double.
TEST (RepeatFilter, IsAsExactAsTheFiltersSteppedFrameByFrame)
{
    struct Case
    {
        double sampleRate;
        float toneHz;
        float toneHzLater;
    };
    const Case cases[] = {
        { 44100.0, 500.0f, 500.0f }, { 48000.0, 8000.0f, 8000.0f }, { 96000.0, 5.0f, 5.0f },
        { 44100.0, 20000.0f, 20000.0f }, { 48000.0, 500.0f, 20000.0f }, { 44100.0, 12000.0f, 700.0f },
    };
    // Run lengths that mix four-frame steps with single frames, in a fixed shuffle.
    const int runLengths[] = { 64, 1, 3, 4, 7, 64, 2, 5, 64, 13 };
    for (const auto& c : cases)
    {
        RepeatFilter filter;
        filter.prepare (c.sampleRate, c.toneHz);
        FrameByFrameChain<double> exact[] = { { c.sampleRate, c.toneHz }, { c.sampleRate, c.toneHz } };
        FrameByFrameChain<float> frameByFrame[] = { { c.sampleRate, c.toneHz }, { c.sampleRate, c.toneHz } };
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        double largestOutput = 0.0, largestError = 0.0, largestFrameByFrameError = 0.0;
        int frame = 0;
        for (int run = 0; run < 400; ++run)
        {
            if (run == 200)
            {
                filter.setTone (c.toneHzLater);
                for (auto& chain : exact)
                    chain.setTone (c.toneHzLater);
                for (auto& chain : frameByFrame)
                    chain.setTone (c.toneHzLater);
            }
            const auto n = runLengths[run % std::size (runLengths)];
            // Full-scale noise on the left, a slow square wave on the right.
            std::array<std::vector<float>, 2> channels { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
            for (int i = 0; i < n; ++i)
            {
                channels[0][(size_t) i] = noise (random);
                channels[1][(size_t) i] = (frame + i) % 2000 < 1000 ? 1.0f : -1.0f;
            }
            const auto inputs = channels;
            filter.process (channels[0].data(), channels[1].data(), n);
            for (std::size_t channel = 0; channel < 2; ++channel)
                for (int i = 0; i < n; ++i)
                {
                    const auto x = inputs[channel][(size_t) i];
                    const auto expected = exact[channel].process (x);
                    largestError = std::max (largestError, std::abs (channels[channel][(size_t) i] - expected));
                    largestFrameByFrameError = std::max (largestFrameByFrameError, std::abs (frameByFrame[channel].process (x) - expected));
                    largestOutput = std::max (largestOutput, std::abs (expected));
                }
            frame += n;
        }
        const auto name = std::to_string (c.sampleRate) + " Hz, tone " + std::to_string (c.toneHz) + " then " + std::to_string (c.toneHzLater);
        EXPECT_LE (largestError, std::max (largestFrameByFrameError, 1e-7)) << name;
        EXPECT_LT (largestError, 1.5e-6) << name;
        // The comparison means something only if the signal got through.
        EXPECT_GT (largestOutput, c.toneHz < 50.0f ? 1e-4 : 0.1) << name;
    }
}

TEST (RepeatFilter, ChannelsKeepTheirOwnStateUntilPrepared)
{
    RepeatFilter filter;
    filter.prepare (48000.0, 500.0f);
    std::vector<float> left (100, 1.0f), right (100, 0.0f);
    filter.process (left.data(), right.data(), 100);
    EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float x) { return x == 0.0f; }));

    float l = 0.0f, r = 0.0f;
    filter.process (&l, &r, 1);
    EXPECT_GT (std::abs (l), 0.01f);
    EXPECT_EQ (r, 0.0f);

    filter.prepare (48000.0, 500.0f);
    l = 0.0f;
    filter.process (&l, &r, 1);
    EXPECT_EQ (l, 0.0f);
}
} // namespace

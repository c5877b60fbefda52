/*
 * Checks RepeatFilter, which filters a stereo pair of float arrays in place, against
 * FrameByFrameChain, built from the same SvfFilter objects and stepped one frame at a time in
 * double. The first test feeds noise and a square wave in runs of mixed lengths, changes the tone
 * halfway and demands agreement within 1e-6 at every frame. The second shows the two channels keep
 * separate state and that prepare clears it.
 */
#include "plugins/delay/RepeatFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using kelm::plugins::kelmdelay::RepeatFilter;
using kelm::plugins::kelmdelay::SvfFilter;

/** The same chain stepped frame by frame in double, one channel: the tone low-pass, then the
    100 Hz high-pass, with the filters' float coefficients. */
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

    // Each filter keeps its state in the pair passed to step: state[0] and state[1] for the tone
    // filter, state[2] and state[3] for the high-pass.
    float process (float x) { return (float) lowCut.step (tone.step ((double) x, state[0], state[1]), state[2], state[3]); }

private:
    SvfFilter tone;
    SvfFilter lowCut;
    double state[4] {};
};

TEST (RepeatFilter, AgreesWithTheFiltersSteppedFrameByFrameInDouble)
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
    // The ten run lengths add up to 227 frames, so 400 runs cover 9080 frames per case and the
    // tone changes at run 200, frame 4540.
    for (const auto& c : cases)
    {
        RepeatFilter filter;
        filter.prepare (c.sampleRate, c.toneHz);
        FrameByFrameChain left (c.sampleRate, c.toneHz), right (c.sampleRate, c.toneHz);
        // A fixed seed gives every case the same noise.
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        float largest = 0.0f;
        int frame = 0;
        for (int run = 0; run < 400; ++run)
        {
            // The filter and both reference chains change tone at the same frame, so a coefficient
            // change in the middle of a stream is covered too.
            if (run == 200)
            {
                filter.setTone (c.toneHzLater);
                left.setTone (c.toneHzLater);
                right.setTone (c.toneHzLater);
            }
            const auto n = runLengths[run % std::size (runLengths)];
            std::vector<float> l ((size_t) n), r ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                // Full-scale noise on the left, a slow square wave on the right.
                l[(size_t) i] = noise (random);
                r[(size_t) i] = (frame + i) % 2000 < 1000 ? 1.0f : -1.0f;
            }
            auto expectedLeft = l, expectedRight = r;
            for (int i = 0; i < n; ++i)
            {
                expectedLeft[(size_t) i] = left.process (l[(size_t) i]);
                expectedRight[(size_t) i] = right.process (r[(size_t) i]);
            }
            filter.process (l.data(), r.data(), n);
            for (int i = 0; i < n; ++i)
            {
                // ASSERT stops the test at the first frame that differs, so one error does not
                // flood the output.
                ASSERT_NEAR (l[(size_t) i], expectedLeft[(size_t) i], 1e-6f) << c.sampleRate << " Hz, tone " << c.toneHz << ", left frame " << frame + i;
                ASSERT_NEAR (r[(size_t) i], expectedRight[(size_t) i], 1e-6f) << c.sampleRate << " Hz, tone " << c.toneHz << ", right frame " << frame + i;
                // Only the reference left output is tracked, to check afterwards that the noise
                // got through the filters.
                largest = std::max (largest, std::abs (expectedLeft[(size_t) i]));
            }
            frame += n;
        }
        // The comparison means something only if the signal got through.
        EXPECT_GT (largest, c.toneHz < 50.0f ? 1e-4f : 0.1f) << c.sampleRate << " Hz, tone " << c.toneHz;
    }
}

TEST (RepeatFilter, ChannelsKeepTheirOwnStateUntilPrepared)
{
    RepeatFilter filter;
    filter.prepare (48000.0, 500.0f);
    std::vector<float> left (100, 1.0f), right (100, 0.0f);
    filter.process (left.data(), right.data(), 100);
    // A step on the left channel leaves the right at exactly zero.
    EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float x) { return x == 0.0f; }));

    float l = 0.0f, r = 0.0f;
    filter.process (&l, &r, 1);
    // A zero input still gives output: the left channel remembers the 100 ones before it.
    EXPECT_GT (std::abs (l), 0.01f);
    EXPECT_EQ (r, 0.0f);

    filter.prepare (48000.0, 500.0f);
    l = 0.0f;
    filter.process (&l, &r, 1);
    // After prepare the same zero input gives zero, so prepare clears the state.
    EXPECT_EQ (l, 0.0f);
}
} // namespace

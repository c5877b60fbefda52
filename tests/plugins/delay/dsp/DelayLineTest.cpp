#include "plugins/delay/dsp/DelayLinePair.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelm::plugins::kelmdelay::DelayLine;
using kelm::plugins::kelmdelay::DelayLinePair;
using kelm::plugins::kelmdelay::DelayMotion;

/** A line read one sample step at a time at the positions of its own motion. */
struct SteppedLine
{
    SteppedLine (double sampleRate, double maxSeconds)
    {
        line.prepare (sampleRate, maxSeconds);
        motion.prepare (sampleRate);
        motion.reset (line);
    }

    float step (float input)
    {
        line.push (input);
        return motion.step (line, [this] (const DelayLine::ReadPosition& position) { return line.readAt (position); });
    }

    DelayLine line;
    DelayMotion motion;
};

/** Feeds a line with a ramp (1, 2, 3, ...), so every output tells the delay it was read at:
    Lagrange interpolation reproduces a straight line exactly. */
struct RampFeed
{
    explicit RampFeed (double sampleRate) : stepped (sampleRate, 2.6) {}

    float step() { return stepped.step (++newest); }

    /** Steps once and returns the delay the output was read at (valid outside crossfades). */
    float delayOfStep()
    {
        const auto y = step();
        return newest - y;
    }

    /** Runs until any running crossfade is over and returns the settled delay. */
    float settleAt (float target)
    {
        motion.setTarget (target);
        for (int i = 0; i < 3 * motion.getFadeLength(); ++i)
            step();
        return delayOfStep();
    }

    /** What an equal-power crossfade from one delay to another gives at its step. */
    float crossfaded (float from, float to, int fadeStep) const
    {
        const auto angle = (float) fadeStep / (float) motion.getFadeLength() * 1.5707964f;
        return (newest - from) * std::cos (angle) + (newest - to) * std::sin (angle);
    }

    SteppedLine stepped;
    DelayLine& line = stepped.line;
    DelayMotion& motion = stepped.motion;
    float newest = 0.0f;
};

TEST (DelayLine, PrepareSizesTheMemoryAndTheCrossfade)
{
    struct Case
    {
        double sampleRate;
        int length, fadeLength;
    };
    const Case cases[] = { { 44100.0, 114668, 2205 }, { 48000.0, 124808, 2400 }, { 96000.0, 249608, 4800 },
                           { 2.0, 16, 1 } };
    for (const auto& c : cases)
    {
        RampFeed feed (c.sampleRate);
        EXPECT_EQ (feed.line.getLength(), c.length) << c.sampleRate;
        EXPECT_EQ (feed.motion.getFadeLength(), c.fadeLength) << c.sampleRate;
    }
}

TEST (DelayLine, UnpreparedLineIsSilent)
{
    DelayLine line;
    line.push (1.0f);
    EXPECT_EQ (line.read (1.0f), 0.0f);
}

TEST (DelayLine, ReadsWholeDelaysExactlyAndLimitsTheRange)
{
    DelayLine line;
    line.prepare (1000.0, 2.6);
    for (int i = 1; i <= 3000; ++i)
        line.push ((float) i);

    // The newest sample is 3000, so a delay of d samples returns 3000 − d.
    for (const auto d : { 1.0f, 2.0f, 7.0f, 500.0f })
        EXPECT_EQ (line.read (d), 3000.0f - d) << d;
    EXPECT_NEAR (line.read (10.25f), 2989.75f, 1e-3f);
    EXPECT_EQ (line.read (0.2f), line.read (1.0f));
    EXPECT_EQ (line.read (1.0e9f), line.read ((float) (line.getLength() - 6)));
}

TEST (DelayLine, SmallChangesGlideHalfASamplePerSample)
{
    RampFeed feed (48000.0);
    ASSERT_EQ (feed.settleAt (100.0f), 100.0f);

    feed.motion.setTarget (102.0f);
    for (const auto expected : { 100.5f, 101.0f, 101.5f, 102.0f, 102.0f })
        EXPECT_NEAR (feed.delayOfStep(), expected, 1e-3f);

    feed.motion.setTarget (101.2f);
    for (const auto expected : { 101.5f, 101.2f, 101.2f })
        EXPECT_NEAR (feed.delayOfStep(), expected, 1e-3f);
}

TEST (DelayLine, LargeChangesCrossfadeWithEqualPower)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        RampFeed feed (sampleRate);
        ASSERT_EQ (feed.settleAt (350.0f), 350.0f);
        const auto fadeLength = feed.motion.getFadeLength();

        // 350 → 351 ms at 48 kHz is 48 samples: far beyond a glide.
        feed.motion.setTarget (398.0f);
        for (int step = 0; step < fadeLength; ++step)
        {
            const auto y = feed.step();
            if (step % 97 == 0 || step == fadeLength - 1)
            {
                ASSERT_NEAR (y, feed.crossfaded (350.0f, 398.0f, step), 0.05f) << sampleRate << " step " << step;
            }
        }
        EXPECT_NEAR (feed.delayOfStep(), 398.0f, 1e-3f) << sampleRate;
    }
}

TEST (DelayLine, ChangesDuringACrossfadeQueueOnlyTheLast)
{
    RampFeed feed (48000.0);
    feed.settleAt (100.0f);
    const auto fadeLength = feed.motion.getFadeLength();

    feed.motion.setTarget (200.0f);
    for (int step = 0; step < fadeLength; ++step)
    {
        if (step == 10)
            feed.motion.setTarget (300.0f);
        if (step == 20)
            feed.motion.setTarget (400.0f);
        feed.step();
    }

    // The queued change starts on the very next sample, from 200, and never visits 300.
    for (int step = 0; step < fadeLength; ++step)
    {
        const auto y = feed.step();
        if (step % 101 == 0)
        {
            ASSERT_NEAR (y, feed.crossfaded (200.0f, 400.0f, step), 0.05f) << "step " << step;
        }
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (feed.delayOfStep(), 400.0f, 1e-3f);
}

TEST (DelayLine, APairReadsRunsExactlyLikeTwoLinesStepping)
{
    // Glides, crossfades, a change queued during a crossfade, rest, the wrap-around and runs of
    // every length the pair can read ahead (down to one frame at the shortest delay it runs
    // ahead at, two samples), block after block.
    const float targets[] = { 100.0f, 101.5f, 400.0f, 380.0f, 399.5f, 399.5f, 120.0f, 119.0f, 5000.0f, 5000.0f, 2.0f, 9.0f, 7.5f, 3.0f };
    SteppedLine left (48000.0, 0.05), right (48000.0, 0.05); // wraps around every 2408 frames
    DelayLine pairedLeft, pairedRight;
    DelayMotion pairedMotion;
    for (auto* line : { &pairedLeft, &pairedRight })
        line->prepare (48000.0, 0.05);
    pairedMotion.prepare (48000.0);
    pairedMotion.reset (pairedLeft);

    juce::Random random (9);
    std::vector<float> inLeft, inRight, outLeft, outRight;
    for (const auto target : targets)
    {
        for (auto* stepped : { &left, &right })
            stepped->motion.setTarget (stepped->line.limitDelay (target));
        pairedMotion.setTarget (pairedLeft.limitDelay (target));
        DelayLinePair pair (pairedLeft, pairedRight, pairedMotion);
        for (int done = 0; done < 700;)
        {
            const auto ahead = pair.framesReadableAhead();
            ASSERT_GE (ahead, 1) << target;
            const auto frames = 1 + random.nextInt (std::min (ahead, 70));
            inLeft.resize ((std::size_t) frames);
            inRight.resize ((std::size_t) frames);
            outLeft.resize ((std::size_t) frames);
            outRight.resize ((std::size_t) frames);
            for (int i = 0; i < frames; ++i)
            {
                inLeft[(std::size_t) i] = random.nextFloat() - 0.5f;
                inRight[(std::size_t) i] = random.nextFloat() - 0.5f;
            }
            pair.read (frames, outLeft.data(), outRight.data());
            pair.push (frames, inLeft.data(), inRight.data());
            for (int i = 0; i < frames; ++i, ++done)
            {
                ASSERT_EQ (outLeft[(std::size_t) i], left.step (inLeft[(std::size_t) i])) << target << " frame " << done;
                ASSERT_EQ (outRight[(std::size_t) i], right.step (inRight[(std::size_t) i])) << target << " frame " << done;
            }
        }
        pair.finish();
    }
}
} // namespace

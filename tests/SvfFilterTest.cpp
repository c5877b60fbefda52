/*
 * Tests a per-channel filter with low- and high-pass modes. It measures steady sine gains against
 * second-order Butterworth values and checks that each channel keeps its own state until reset. It
 * also checks that update() carries every cutoff, Q or sample-rate change into the output, and
 * that the two-channel step matches two single-channel steps bit for bit. Each test sets type,
 * cutoff or Q first and then calls reset with the sample rate before it processes samples.
 */
#include "plugins/delay/SvfFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelm::plugins::kelmdelay::FloatPair;
using kelm::plugins::kelmdelay::SvfFilter;

/** Steady-state gain of one channel for a sine of the given frequency. */
float sineGain (SvfFilter& filter, int channel, double sampleRate, double hertz)
{
    // One second of signal: the first half lets the filter settle, and only the second half is
    // measured.
    const auto samples = (int) sampleRate;
    double inSquares = 0.0, outSquares = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        const auto x = (float) std::sin (2.0 * 3.14159265358979 * hertz * i / sampleRate);
        const auto y = filter.processSample (channel, x);
        if (i >= samples / 2)
        {
            inSquares += (double) x * x;
            outSquares += (double) y * y;
        }
    }
    // Both sums cover the same samples, so the square root of their ratio is the ratio of RMS
    // levels, that is, the gain.
    return (float) std::sqrt (outSquares / inSquares);
}

TEST (SvfFilter, ButterworthResponses)
{
    struct Case
    {
        SvfFilter::Type type;
        float cutoff;
        double hertz;
        float gain;
    };
    // A Butterworth response gives 0.7071 at the cutoff, and a high-pass at a tenth of its cutoff
    // gives about 0.1² = 0.0100.
    const Case cases[] = {
        { SvfFilter::Type::lowPass, 1000.0f, 50.0, 1.0f },      { SvfFilter::Type::lowPass, 1000.0f, 1000.0, 0.7071f },
        { SvfFilter::Type::lowPass, 1000.0f, 10000.0, 0.0073f }, { SvfFilter::Type::highPass, 100.0f, 100.0, 0.7071f },
        { SvfFilter::Type::highPass, 100.0f, 10.0, 0.0100f },    { SvfFilter::Type::highPass, 100.0f, 5000.0, 1.0f },
    };
    for (const auto& c : cases)
    {
        SvfFilter filter;
        filter.setType (c.type);
        filter.setCutoff (c.cutoff);
        filter.reset (48000.0);
        // The tolerance is 10% of the expected gain plus 0.001, so the 0.0073 case accepts 0.00557
        // to 0.00903.
        EXPECT_NEAR (sineGain (filter, 0, 48000.0, c.hertz), c.gain, 0.1f * c.gain + 1e-3f)
            << (int) c.type << " " << c.cutoff << " Hz at " << c.hertz;
    }
}

TEST (SvfFilter, ChannelsKeepTheirOwnStateUntilReset)
{
    SvfFilter filter;
    filter.setCutoff (500.0f);
    filter.reset (48000.0);
    for (int i = 0; i < 100; ++i)
        filter.processSample (0, 1.0f);
    // Channel 1 never had input, so it must give exactly zero while channel 0 still rings from its
    // 100 samples of 1.0.
    EXPECT_EQ (filter.processSample (1, 0.0f), 0.0f);
    EXPECT_GT (filter.processSample (0, 0.0f), 0.1f);

    filter.reset (48000.0);
    // reset clears the ringing of channel 0 as well.
    EXPECT_EQ (filter.processSample (0, 0.0f), 0.0f);
}

// The engine calls update every block and the filter skips the tangent when nothing changed;
// every change must still reach the coefficients.
TEST (SvfFilter, UpdateFollowsEachChangeOfCutoffQAndRate)
{
    struct Case
    {
        const char* name;
        void (*change) (SvfFilter&);
    };
    const Case cases[] = {
        { "cutoff", [] (SvfFilter& f) { f.setCutoff (3000.0f); } },
        { "q", [] (SvfFilter& f) { f.setQ (2.0f); } },
        { "rate", [] (SvfFilter& f) { f.reset (96000.0); } },
    };
    for (const auto& c : cases)
    {
        // "changed" goes through update before and after the change, and "fresh" receives the new
        // setting before its only reset. Equal impulse responses show that update did not keep
        // stale coefficients.
        SvfFilter changed, fresh;
        changed.setCutoff (1000.0f);
        changed.reset (48000.0);
        changed.update();
        c.change (changed);
        changed.update();

        fresh.setCutoff (1000.0f);
        c.change (fresh);
        // Takes the rate from "changed", so the rate case uses 96000 and the others use 48000.
        fresh.reset (changed.getSampleRate());
        for (int i = 0; i < 64; ++i)
        {
            const auto x = i == 0 ? 1.0f : 0.0f;
            ASSERT_EQ (changed.processSample (0, x), fresh.processSample (0, x)) << c.name << " sample " << i;
        }
    }
}

// The engine filters both channels at once; that must give exactly what each channel alone gives.
TEST (SvfFilter, PairedStepEqualsEachChannelsOwnStep)
{
    for (const auto type : { SvfFilter::Type::lowPass, SvfFilter::Type::highPass })
    {
        SvfFilter paired, single;
        for (auto* filter : { &paired, &single })
        {
            filter->setType (type);
            filter->setCutoff (3000.0f);
            filter->reset (44100.0);
        }
        for (int i = 0; i < 2000; ++i)
        {
            // The spike of 4 at sample 500 gives a sudden jump, and each channel gets a different
            // signal.
            const auto x = (float) std::sin (0.05 * i) + (i == 500 ? 4.0f : 0.0f);
            const auto y = (float) std::cos (0.31 * i);
            const auto pair = paired.processPair (FloatPair (x, y));
            // Floats must match exactly, not merely within a tolerance.
            ASSERT_EQ (pair.left(), single.processSample (0, x)) << (int) type << " at " << i;
            ASSERT_EQ (pair.right(), single.processSample (1, y)) << (int) type << " at " << i;
        }
    }
}
} // namespace

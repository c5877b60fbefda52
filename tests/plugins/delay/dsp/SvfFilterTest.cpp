/*
 * Checks the state-variable filter by stepping it one sample at a time through a Channel, which
 * keeps the two integrator states and hands them to step on every sample. sineGain measures a
 * design's steady-state gain for a sine. The first test compares that gain with Butterworth
 * magnitudes for low-pass and high-pass designs. The second test checks that a cutoff, Q or rate
 * change made after one update still reaches the coefficients on the next update, by comparing
 * impulse responses.
 */
#include "plugins/delay/dsp/SvfFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelm::plugins::kelmdelay::SvfFilter;

/** One channel's integrator states, stepped through a filter design. */
struct Channel
{
    float ic1 = 0.0f;
    float ic2 = 0.0f;

    // Both states start at zero, so a fresh Channel is a filter at rest. A Channel carries one
    // signal's history, so it should stay with one filter for the whole run of samples it steps.
    float process (const SvfFilter& filter, float x) { return filter.step (x, ic1, ic2); }
};

/** Steady-state gain for a sine of the given frequency. */
float sineGain (const SvfFilter& filter, double sampleRate, double hertz)
{
    Channel channel;
    // One second of samples, e.g. 48000 at 48 kHz. Only the second half is measured, so the
    // integrators' start-up transient has died out before any squares are summed.
    const auto samples = (int) sampleRate;
    double inSquares = 0.0, outSquares = 0.0;
    for (int i = 0; i < samples; ++i)
    {
        // Sample i of a unit sine at the test frequency, e.g. 1000 Hz at 48 kHz gives 48 samples
        // per cycle; the phase is computed in double and only the sample is rounded to float.
        const auto x = (float) std::sin (2.0 * 3.14159265358979 * hertz * i / sampleRate);
        const auto y = channel.process (filter, x);
        if (i >= samples / 2)
        {
            inSquares += (double) x * x;
            outSquares += (double) y * y;
        }
    }
    // Ratio of output RMS to input RMS over the same samples; the half-second window length
    // cancels, so the root of the ratio of sums of squares is enough.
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
    // Second-order Butterworth magnitudes: 1 well inside the passband, 0.7071 (-3 dB) at the
    // cutoff, and 40 dB per decade beyond it, so the 100 Hz high-pass lets 0.01 through at 10 Hz.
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
        filter.setSampleRate (48000.0);
        filter.update();
        // The tolerance is 10 % of the expected gain plus 0.001, so even the small stop-band gains
        // keep an absolute margin.
        EXPECT_NEAR (sineGain (filter, 48000.0, c.hertz), c.gain, 0.1f * c.gain + 1e-3f)
            << (int) c.type << " " << c.cutoff << " Hz at " << c.hertz;
    }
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
        { "rate", [] (SvfFilter& f) { f.setSampleRate (96000.0); } },
    };
    for (const auto& c : cases)
    {
        // changed is updated before and after the change, fresh only once after it. If update
        // skipped recomputing after a change, changed would keep its old coefficients and the two
        // impulse responses would differ.
        SvfFilter changed, fresh;
        changed.setCutoff (1000.0f);
        changed.setSampleRate (48000.0);
        changed.update();
        c.change (changed);
        changed.update();

        fresh.setCutoff (1000.0f);
        fresh.setSampleRate (48000.0);
        c.change (fresh);
        fresh.update();
        Channel changedChannel, freshChannel;
        for (int i = 0; i < 64; ++i)
        {
            // A unit impulse, so the 64 outputs are the impulse response and depend only on the
            // coefficients; exact equality holds because identical coefficients give identical
            // float arithmetic.
            const auto x = i == 0 ? 1.0f : 0.0f;
            ASSERT_EQ (changedChannel.process (changed, x), freshChannel.process (fresh, x)) << c.name << " sample " << i;
        }
    }
}
} // namespace

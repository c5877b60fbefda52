#pragma once

#include "FloatLanes.h"

namespace kelm::plugins::kelmdelay
{
/** A two-channel state-variable filter, trapezoidal (zero-delay feedback) form: stable at any
    cutoff below Nyquist and free of zipper noise when the cutoff moves between blocks. */
class SvfFilter
{
public:
    enum class Type
    {
        lowPass,
        highPass
    };

    /** Clears both channels' state and recomputes the coefficients for the new rate. */
    void reset (double newSampleRate);

    /** Recomputes the coefficients (one tangent) if the cutoff, q or rate changed since they
        were last computed: callable every block at no cost while nothing moves. */
    void update();

    void setType (Type newType) noexcept { type = newType; }
    void setCutoff (float hertz) noexcept
    {
        coefficientsStale = coefficientsStale || hertz != cutoff;
        cutoff = hertz;
    }
    void setQ (float newQ) noexcept
    {
        coefficientsStale = coefficientsStale || newQ != q;
        q = newQ;
    }
    double getSampleRate() const noexcept { return sampleRate; }

    /** Both channels' state is exactly zero: zeros in give zeros out and leave it so. */
    bool isAtRest() const noexcept
    {
        return state.ic1.left() == 0.0f && state.ic1.right() == 0.0f && state.ic2.left() == 0.0f && state.ic2.right() == 0.0f;
    }

    /** Clears both channels' state, keeping the coefficients. */
    void clearState() noexcept { state = State {}; }

    float processSample (int channel, float x) noexcept
    {
        auto ic1 = channel == 0 ? state.ic1.left() : state.ic1.right();
        auto ic2 = channel == 0 ? state.ic2.left() : state.ic2.right();
        const auto y = step (x, ic1, ic2);
        state.ic1 = channel == 0 ? FloatPair (ic1, state.ic1.right()) : FloatPair (state.ic1.left(), ic1);
        state.ic2 = channel == 0 ? FloatPair (ic2, state.ic2.right()) : FloatPair (state.ic2.left(), ic2);
        return y;
    }

    /** Both channels in one step: left in channel 0, right in channel 1, the same results as
        processSample on each. */
    FloatPair processPair (FloatPair x) noexcept { return step (x, state.ic1, state.ic2); }

private:
    template <typename Value>
    Value step (Value x, Value& ic1, Value& ic2) const noexcept
    {
        const Value u = x - ic2;
        const Value band = a1 * ic1 + a2 * u;
        const Value low = ic2 + a2 * ic1 + a3 * u;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        // m0 x + m1 band + m2 low with the mixing weights of each type filled in.
        return type == Type::lowPass ? low : x - k * band - low;
    }

    /** Integrator states, one lane per channel. */
    struct State
    {
        FloatPair ic1 { 0.0f };
        FloatPair ic2 { 0.0f };
    };

    State state;
    double sampleRate = 44100.0;
    Type type = Type::lowPass;
    float cutoff = 1000.0f;
    float q = 0.70710677f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 0.0f;
    bool coefficientsStale = true;
};
} // namespace kelm::plugins::kelmdelay

#pragma once

namespace kelm::plugins::kelmdelay
{
/** The coefficients and the one-frame step of a state-variable filter, trapezoidal (zero-delay
    feedback) form: stable at any cutoff below Nyquist and free of zipper noise when the cutoff
    moves between blocks. The caller keeps each channel's two integrator states, so one design
    serves any number of channels, in float to run and in double to derive other forms from. */
class SvfFilter
{
public:
    enum class Type
    {
        lowPass,
        highPass
    };

    /** Recomputes the coefficients (one tangent) if the cutoff, q or rate changed since they
        were last computed: callable every block at no cost while nothing moves. */
    void update();

    void setSampleRate (double hertz) noexcept
    {
        coefficientsStale = coefficientsStale || hertz != sampleRate;
        sampleRate = hertz;
    }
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

    /** One frame: filters x and advances the integrator states ic1 and ic2, which start at 0. */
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

private:
    double sampleRate = 44100.0;
    Type type = Type::lowPass;
    float cutoff = 1000.0f;
    float q = 0.70710677f;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 0.0f;
    bool coefficientsStale = true;
};
} // namespace kelm::plugins::kelmdelay

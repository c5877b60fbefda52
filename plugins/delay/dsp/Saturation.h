#pragma once

#include <algorithm>

namespace kelm::plugins::kelmdelay
{
/** tanh in single precision within 1e-6 of std::tanh for every float, NaN included, at a
    fraction of its cost: a rational minimax fit on ±7.9053, where tanh is 1 to within 3e-7.
    Value is float, or FloatPair for both channels at once with the same result per lane. */
template <typename Value>
Value fastTanh (Value x) noexcept
{
    // std::max and std::min return their first argument when a comparison with NaN fails, so
    // NaN passes the clamp and comes out as NaN.
    using std::max;
    using std::min;
    constexpr float limit = 7.90531110763549805f;
    const Value clamped = min (max (x, Value (-limit)), Value (limit));
    const Value x2 = clamped * clamped;

    Value numerator = -2.76076847742355e-16f;
    numerator = numerator * x2 + 2.00018790482477e-13f;
    numerator = numerator * x2 - 8.60467152213735e-11f;
    numerator = numerator * x2 + 5.12229709037114e-08f;
    numerator = numerator * x2 + 1.48572235717979e-05f;
    numerator = numerator * x2 + 6.37261928875436e-04f;
    numerator = numerator * x2 + 4.89352455891786e-03f;

    Value denominator = 1.19825839466702e-06f;
    denominator = denominator * x2 + 1.18534705686654e-04f;
    denominator = denominator * x2 + 2.26843463243900e-03f;
    denominator = denominator * x2 + 4.89352518554385e-03f;

    return clamped * numerator / denominator;
}

/** Soft saturation of the repeats: drive × (blend × tanh(y / drive) + (1 − blend) × hard clip).
    With drive 1 and blend 1 this is tanh(y), so the wet signal never leaves ±1. */
inline float saturate (float y, float drive, float blend) noexcept
{
    const auto scaled = y / drive;
    return drive * (blend * fastTanh (scaled) + (1.0f - blend) * std::clamp (scaled, -1.0f, 1.0f));
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define KELM_FLOAT_LANES_SSE2 1
#else
    #define KELM_FLOAT_LANES_SSE2 0
#endif

namespace kelm::plugins::kelmdelay
{
/** Two or four floats that go through the same arithmetic: one SSE2 register where the
    processor has it, plain floats elsewhere. Every operation rounds exactly like its float
    counterpart, and min and max pick the same operand as std::min and std::max (NaN included),
    so code written once for float and for lanes gives the same samples either way.

    FloatPair holds the left and right channel of one frame; Float4 four consecutive samples of
    one channel, loaded from and stored to memory. */
template <int N>
class FloatLanes
{
    static_assert (N == 2 || N == 4);

public:
    /** Every lane the same; lets float constants take part in lane arithmetic. */
    FloatLanes (float all) noexcept : lanes (broadcast (all)) {}

    /** A frame: left and right. */
    FloatLanes (float left, float right) noexcept
#if KELM_FLOAT_LANES_SSE2
        : lanes (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)))
#else
        : lanes { left, right }
#endif
    {
        static_assert (N == 2, "only a pair holds a frame");
    }

    /** Four samples in a row, from memory of any alignment. */
    static FloatLanes load (const float* samples) noexcept
    {
        static_assert (N == 4, "only four lanes load samples in a row");
#if KELM_FLOAT_LANES_SSE2
        return FloatLanes (_mm_loadu_ps (samples));
#else
        FloatLanes x (0.0f);
        std::copy (samples, samples + N, x.lanes.begin());
        return x;
#endif
    }

    /** Four samples in a row from 16-byte aligned memory, which arithmetic can read in place. */
    static FloatLanes loadAligned (const float* samples) noexcept
    {
        static_assert (N == 4, "only four lanes load samples in a row");
#if KELM_FLOAT_LANES_SSE2
        return FloatLanes (_mm_load_ps (samples));
#else
        return load (samples);
#endif
    }

    void store (float* samples) const noexcept
    {
        static_assert (N == 4, "only four lanes store samples in a row");
#if KELM_FLOAT_LANES_SSE2
        _mm_storeu_ps (samples, lanes);
#else
        std::copy (lanes.begin(), lanes.end(), samples);
#endif
    }

    float left() const noexcept { return lane<0>(); }
    float right() const noexcept { return lane<1>(); }

    /** Lane index in every lane. */
    template <int index>
    FloatLanes spreadLane() const noexcept
    {
        static_assert (index >= 0 && index < N);
#if KELM_FLOAT_LANES_SSE2
        // The integer shuffle writes a register of its own, where shufps would need a copy first.
        constexpr auto everyLane = _MM_SHUFFLE (index, index, index, index);
        return FloatLanes (_mm_castsi128_ps (_mm_shuffle_epi32 (_mm_castps_si128 (lanes), everyLane)));
#else
        return FloatLanes (lanes[index]);
#endif
    }

    friend FloatLanes operator+ (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Add {}); }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Subtract {}); }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Multiply {}); }
    friend FloatLanes operator/ (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Divide {}); }
    friend FloatLanes min (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Min {}); }
    friend FloatLanes max (FloatLanes a, FloatLanes b) noexcept { return a.apply (b, Max {}); }

    /** Lanes holding NaN or an infinity become 0. */
    friend FloatLanes finiteOrZero (FloatLanes x) noexcept
    {
#if KELM_FLOAT_LANES_SSE2
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.lanes);
        return FloatLanes (_mm_and_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (3.40282347e+38f)), x.lanes));
#else
        for (auto& lane : x.lanes)
            lane = std::isfinite (lane) ? lane : 0.0f;
        return x;
#endif
    }

    /** Lanes smaller in magnitude than floor, or NaN, become 0. */
    friend FloatLanes zeroBelow (FloatLanes x, float floor) noexcept
    {
#if KELM_FLOAT_LANES_SSE2
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.lanes);
        return FloatLanes (_mm_and_ps (_mm_cmpge_ps (magnitude, _mm_set1_ps (floor)), x.lanes));
#else
        for (auto& lane : x.lanes)
            lane = std::abs (lane) >= floor ? lane : 0.0f;
        return x;
#endif
    }

    /** A pair's right lane and left lane exchanged. */
    friend FloatLanes swapLanes (FloatLanes x) noexcept
    {
        static_assert (N == 2);
#if KELM_FLOAT_LANES_SSE2
        return FloatLanes (_mm_shuffle_ps (x.lanes, x.lanes, _MM_SHUFFLE (3, 2, 0, 1)));
#else
        return { x.lanes[1], x.lanes[0] };
#endif
    }

    /** The left lane of one pair beside the right lane of another. */
    friend FloatLanes joinLanes (FloatLanes leftOf, FloatLanes rightOf) noexcept
    {
        static_assert (N == 2);
#if KELM_FLOAT_LANES_SSE2
        return FloatLanes (_mm_move_ss (rightOf.lanes, leftOf.lanes));
#else
        return { leftOf.lanes[0], rightOf.lanes[1] };
#endif
    }

private:
#if KELM_FLOAT_LANES_SSE2
    using Storage = __m128; // a pair leaves the upper two lanes unread

    explicit FloatLanes (Storage both) noexcept : lanes (both) {}

    static Storage broadcast (float all) noexcept
    {
    #if defined(__GNUC__)
        // A pair constant with unequal lanes stays a 16-byte constant that arithmetic reads
        // straight from memory; a uniform one would be broadcast from a single float on every use.
        if constexpr (N == 2)
            if (__builtin_constant_p (all))
                return _mm_setr_ps (all, all, 0.0f, 0.0f);
    #endif
        return _mm_set1_ps (all);
    }

    template <int index>
    float lane() const noexcept
    {
        static_assert (N == 2);
        return _mm_cvtss_f32 (index == 0 ? lanes : _mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    // minps and maxps return their second operand when the comparison fails, as std::min (a, b)
    // and std::max (a, b) return a: hence the swapped operands.
    struct Add { Storage operator() (Storage a, Storage b) const noexcept { return _mm_add_ps (a, b); } };
    struct Subtract { Storage operator() (Storage a, Storage b) const noexcept { return _mm_sub_ps (a, b); } };
    struct Multiply { Storage operator() (Storage a, Storage b) const noexcept { return _mm_mul_ps (a, b); } };
    struct Divide { Storage operator() (Storage a, Storage b) const noexcept { return _mm_div_ps (a, b); } };
    struct Min { Storage operator() (Storage a, Storage b) const noexcept { return _mm_min_ps (b, a); } };
    struct Max { Storage operator() (Storage a, Storage b) const noexcept { return _mm_max_ps (b, a); } };

    template <typename Op>
    FloatLanes apply (FloatLanes other, Op op) const noexcept
    {
        return FloatLanes (op (lanes, other.lanes));
    }
#else
    using Storage = std::array<float, N>;

    static Storage broadcast (float all) noexcept
    {
        Storage s;
        s.fill (all);
        return s;
    }

    template <int index>
    float lane() const noexcept
    {
        static_assert (N == 2);
        return lanes[index];
    }

    struct Add { float operator() (float a, float b) const noexcept { return a + b; } };
    struct Subtract { float operator() (float a, float b) const noexcept { return a - b; } };
    struct Multiply { float operator() (float a, float b) const noexcept { return a * b; } };
    struct Divide { float operator() (float a, float b) const noexcept { return a / b; } };
    struct Min { float operator() (float a, float b) const noexcept { return std::min (a, b); } };
    struct Max { float operator() (float a, float b) const noexcept { return std::max (a, b); } };

    template <typename Op>
    FloatLanes apply (FloatLanes other, Op op) const noexcept
    {
        auto result = *this;
        for (std::size_t i = 0; i < (std::size_t) N; ++i)
            result.lanes[i] = op (lanes[i], other.lanes[i]);
        return result;
    }
#endif

    Storage lanes;
};

using FloatPair = FloatLanes<2>;
using Float4 = FloatLanes<4>;

/** The same calls for one float: let one template step either one sample or four. */
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
inline float zeroBelow (float x, float floor) noexcept { return std::abs (x) >= floor ? x : 0.0f; }

/** Samples read and written one at a time (float) or four at a time (Float4). */
template <typename Value>
Value loadSamples (const float* samples) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return *samples;
    else
        return Value::load (samples);
}

inline void storeSamples (float* samples, float x) noexcept { *samples = x; }
inline void storeSamples (float* samples, Float4 x) noexcept { x.store (samples); }

/** Calls step (index, Float4 {}) for each whole group of four of n samples, then
    step (index, float {}) for each one left over; step reads the type to work at that width. */
template <typename Step>
void forEachSampleGroup (int n, Step&& step) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        step (i, Float4 (0.0f));
    for (; i < n; ++i)
        step (i, 0.0f);
}
} // namespace kelm::plugins::kelmdelay

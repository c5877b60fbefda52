#pragma once

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define KELM_FLOAT4_SSE2 1
#else
    #define KELM_FLOAT4_SSE2 0
#endif

namespace kelm::plugins::kelmdelay
{
/** Four consecutive samples of one channel, going through the same arithmetic: one SSE2
    register where the processor has it, four plain floats elsewhere. Every lane rounds exactly
    like float code, and min and max pick the same operand as std::min and std::max (NaN
    included), so code written once for float and Float4 gives the same sample either way. */
class Float4
{
public:
    Float4 (float all) noexcept
#if KELM_FLOAT4_SSE2
        : lanes (_mm_set1_ps (all))
#else
        : lanes { all, all, all, all }
#endif
    {
    }

#if KELM_FLOAT4_SSE2
    static Float4 load (const float* samples) noexcept { return _mm_loadu_ps (samples); }
    void store (float* samples) const noexcept { _mm_storeu_ps (samples, lanes); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a.lanes, b.lanes); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a.lanes, b.lanes); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a.lanes, b.lanes); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a.lanes, b.lanes); }

    // minps and maxps return their second operand when the comparison fails, as std::min (a, b)
    // and std::max (a, b) return a: hence the swapped operands.
    friend Float4 min (Float4 a, Float4 b) noexcept { return _mm_min_ps (b.lanes, a.lanes); }
    friend Float4 max (Float4 a, Float4 b) noexcept { return _mm_max_ps (b.lanes, a.lanes); }

    /** Lanes holding NaN or an infinity become 0. */
    friend Float4 finiteOrZero (Float4 x) noexcept
    {
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.lanes);
        return _mm_and_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (3.40282347e+38f)), x.lanes);
    }

private:
    Float4 (__m128 all) noexcept : lanes (all) {}

    __m128 lanes;
#else
    static Float4 load (const float* samples) noexcept
    {
        Float4 x (0.0f);
        std::copy (samples, samples + 4, x.lanes);
        return x;
    }
    void store (float* samples) const noexcept { std::copy (lanes, lanes + 4, samples); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return x / y; }); }
    friend Float4 min (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return std::min (x, y); }); }
    friend Float4 max (Float4 a, Float4 b) noexcept { return each (a, b, [] (float x, float y) { return std::max (x, y); }); }

    friend Float4 finiteOrZero (Float4 x) noexcept
    {
        return each (x, x, [] (float v, float) { return std::isfinite (v) ? v : 0.0f; });
    }

private:
    template <typename Op>
    static Float4 each (Float4 a, Float4 b, Op op) noexcept
    {
        Float4 result (0.0f);
        for (int i = 0; i < 4; ++i)
            result.lanes[i] = op (a.lanes[i], b.lanes[i]);
        return result;
    }

    float lanes[4];
#endif
};

/** The same call for float: lets one template step either one sample or four. */
inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** Samples read and written as float (one at a time) or Float4 (four at a time). */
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

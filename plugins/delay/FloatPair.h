#pragma once

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define KELM_FLOAT_PAIR_SSE2 1
#else
    #define KELM_FLOAT_PAIR_SSE2 0
#endif

namespace kelm::plugins::kelmdelay
{
/** Two floats, left and right, that go through the same arithmetic: one SSE2 register where
    the processor has it, two plain floats elsewhere. Every operation rounds exactly like its
    float counterpart, and min and max pick the same operand as std::min and std::max (NaN
    included), so stereo code written on pairs yields the samples of two mono passes. */
class FloatPair
{
public:
    /** Both lanes the same; lets float constants take part in pair arithmetic. */
    FloatPair (float both) noexcept
#if KELM_FLOAT_PAIR_SSE2
        : lanes (broadcast (both))
#else
        : l (both), r (both)
#endif
    {
    }

    FloatPair (float left, float right) noexcept
#if KELM_FLOAT_PAIR_SSE2
        : lanes (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)))
#else
        : l (left), r (right)
#endif
    {
    }

#if KELM_FLOAT_PAIR_SSE2
    float left() const noexcept { return _mm_cvtss_f32 (lanes); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (lanes, lanes, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return _mm_add_ps (a.lanes, b.lanes); }
    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept { return _mm_sub_ps (a.lanes, b.lanes); }
    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept { return _mm_mul_ps (a.lanes, b.lanes); }
    friend FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return _mm_div_ps (a.lanes, b.lanes); }

    // minps and maxps return their second operand when the comparison fails, as std::min (a, b)
    // and std::max (a, b) return a: hence the swapped operands.
    friend FloatPair min (FloatPair a, FloatPair b) noexcept { return _mm_min_ps (b.lanes, a.lanes); }
    friend FloatPair max (FloatPair a, FloatPair b) noexcept { return _mm_max_ps (b.lanes, a.lanes); }

    /** Lanes holding NaN or an infinity become 0. */
    friend FloatPair finiteOrZero (FloatPair x) noexcept
    {
        const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), x.lanes);
        return _mm_and_ps (_mm_cmple_ps (magnitude, _mm_set1_ps (3.40282347e+38f)), x.lanes);
    }

    /** The right lane and the left lane exchanged. */
    friend FloatPair swapLanes (FloatPair x) noexcept { return _mm_shuffle_ps (x.lanes, x.lanes, _MM_SHUFFLE (3, 2, 0, 1)); }

    /** The left lane of one pair beside the right lane of another. */
    friend FloatPair joinLanes (FloatPair leftOf, FloatPair rightOf) noexcept { return _mm_move_ss (rightOf.lanes, leftOf.lanes); }

private:
    FloatPair (__m128 both) noexcept : lanes (both) {}

    static __m128 broadcast (float both) noexcept
    {
#if defined(__GNUC__)
        // A constant with unequal lanes stays a 16-byte constant that arithmetic reads straight
        // from memory; a uniform one would be broadcast from a single float on every use.
        if (__builtin_constant_p (both))
            return _mm_setr_ps (both, both, 0.0f, 0.0f);
#endif
        return _mm_set1_ps (both);
    }

    __m128 lanes; // left, right, and two lanes nobody reads
#else
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return { a.l / b.l, a.r / b.r }; }
    friend FloatPair min (FloatPair a, FloatPair b) noexcept { return { std::min (a.l, b.l), std::min (a.r, b.r) }; }
    friend FloatPair max (FloatPair a, FloatPair b) noexcept { return { std::max (a.l, b.l), std::max (a.r, b.r) }; }

    friend FloatPair finiteOrZero (FloatPair x) noexcept
    {
        return { std::isfinite (x.l) ? x.l : 0.0f, std::isfinite (x.r) ? x.r : 0.0f };
    }

    friend FloatPair swapLanes (FloatPair x) noexcept { return { x.r, x.l }; }
    friend FloatPair joinLanes (FloatPair leftOf, FloatPair rightOf) noexcept { return { leftOf.l, rightOf.r }; }

private:
    float l, r;
#endif
};
} // namespace kelm::plugins::kelmdelay

#include "MeterLevels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define KELM_METER_SSE2 1
#else
    #define KELM_METER_SSE2 0
#endif

namespace kelm::core
{
namespace
{
    void raiseTo (std::atomic<float>& slot, float value) noexcept
    {
        auto stored = slot.load (std::memory_order_relaxed);
        while (value > stored && ! slot.compare_exchange_weak (stored, value, std::memory_order_relaxed))
        {
        }
    }

    struct ChannelLevels
    {
        float peak = 0.0f;
        float rms = 0.0f;
    };

    /** Peak and RMS of one channel in one pass. The squares are summed in double precision as
        two interleaved sums (even and odd samples), added at the end; a NaN sample never
        raises the peak. */
    ChannelLevels measureChannel (const float* samples, int count) noexcept
    {
        float peak = 0.0f;
        double even = 0.0, odd = 0.0;
        int i = 0;
#if KELM_METER_SSE2
        // Four samples a step: one register of magnitudes, and the even and odd sums side by
        // side in two registers, of each step's front and back pair, so neither addition waits
        // on the other.
        const auto signBit = _mm_set1_ps (-0.0f);
        auto peaks = _mm_setzero_ps();
        auto frontSums = _mm_setzero_pd();
        auto backSums = _mm_setzero_pd();
        for (; i + 3 < count; i += 4)
        {
            const auto x = _mm_loadu_ps (samples + i);
            peaks = _mm_max_ps (_mm_andnot_ps (signBit, x), peaks);
            const auto front = _mm_cvtps_pd (x);
            const auto back = _mm_cvtps_pd (_mm_movehl_ps (x, x));
            frontSums = _mm_add_pd (frontSums, _mm_mul_pd (front, front));
            backSums = _mm_add_pd (backSums, _mm_mul_pd (back, back));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
        const auto sums = _mm_add_pd (frontSums, backSums);
        even = _mm_cvtsd_f64 (sums);
        odd = _mm_cvtsd_f64 (_mm_unpackhi_pd (sums, sums));
#endif
        for (; i + 1 < count; i += 2)
        {
            peak = std::max (std::max (peak, std::abs (samples[i])), std::abs (samples[i + 1]));
            even += (double) samples[i] * (double) samples[i];
            odd += (double) samples[i + 1] * (double) samples[i + 1];
        }
        if (i < count)
        {
            peak = std::max (peak, std::abs (samples[i]));
            even += (double) samples[i] * (double) samples[i];
        }
        return { peak, count > 0 ? (float) std::sqrt ((even + odd) / count) : 0.0f };
    }
} // namespace

void MeterLevels::measure (const juce::AudioBuffer<float>& block) noexcept
{
    const auto samples = block.getNumSamples();
    const auto cleared = block.hasBeenCleared();
    for (int channel = 0; channel < juce::jmin (block.getNumChannels(), 2); ++channel)
    {
        const auto levels = cleared ? ChannelLevels {} : measureChannel (block.getReadPointer (channel), samples);

        raiseTo (peak[(std::size_t) channel], levels.peak);
        raiseTo (rms[(std::size_t) channel], levels.rms);
        if (levels.peak > 1.0f)
            clip.store (true, std::memory_order_relaxed);
    }
}
} // namespace kelm::core

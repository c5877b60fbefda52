/*
 * Measures audio blocks on the audio thread into the shared meter atomics. measure finds the peak
 * and RMS of each of the first two channels and folds them in with a lock-free, raise-only store,
 * setting clip when a peak passes 1.0. noteClipping only scans for samples past full scale, and it
 * returns at once when clip is already set. Both skip the work for a block flagged as cleared.
 * Where SSE2 is available the scans run four or eight samples at a time, and a scalar loop
 * finishes the remainder.
 */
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
    // This is a lock-free maximum. On a failed exchange, compare_exchange_weak reloads stored, so
    // the loop retries until the slot already holds at least value or the store lands. A NaN value
    // fails the first comparison and leaves the slot alone.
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

    /** Peak and RMS of one channel in one pass. The squares are summed in float four samples a
        step over chunks short enough to keep float's rounding far below what a meter shows,
        and the chunks' sums in double; a NaN sample never raises the peak. */
    ChannelLevels measureChannel (const float* samples, int count) noexcept
    {
        float peak = 0.0f;
        double sum = 0.0;
        int i = 0;
#if KELM_METER_SSE2
        constexpr int chunkSamples = 256;
        const auto signBit = _mm_set1_ps (-0.0f);
        auto peaks = _mm_setzero_ps();
        // Each pass of this loop covers one chunk of at most 256 samples. For example, with 10
        // samples the eight-wide loop takes samples 0 to 7, the four-wide loop takes none, and the
        // scalar loop below takes 8 and 9.
        while (i + 3 < count)
        {
            auto squares = _mm_setzero_ps();
            const auto chunkEnd = std::min (count, i + chunkSamples);
            // Eight samples a step where they fit: half the loop's own instructions.
            for (; i + 7 < chunkEnd; i += 8)
            {
                const auto x = _mm_loadu_ps (samples + i);
                const auto y = _mm_loadu_ps (samples + i + 4);
                // andnot with the sign bit gives the absolute value. _mm_max_ps returns its second
                // operand when either operand is NaN, so a NaN sample keeps the running peak.
                peaks = _mm_max_ps (_mm_andnot_ps (signBit, x), peaks);
                peaks = _mm_max_ps (_mm_andnot_ps (signBit, y), peaks);
                squares = _mm_add_ps (squares, _mm_add_ps (_mm_mul_ps (x, x), _mm_mul_ps (y, y)));
            }
            for (; i + 3 < chunkEnd; i += 4)
            {
                const auto x = _mm_loadu_ps (samples + i);
                peaks = _mm_max_ps (_mm_andnot_ps (signBit, x), peaks);
                squares = _mm_add_ps (squares, _mm_mul_ps (x, x));
            }
            // Widens the four float lanes to doubles, adds lanes 0 and 1 to lanes 2 and 3, then
            // adds the two halves, so the chunk's sum joins the total in double.
            const auto pairs = _mm_add_pd (_mm_cvtps_pd (squares), _mm_cvtps_pd (_mm_movehl_ps (squares, squares)));
            sum += _mm_cvtsd_f64 (_mm_add_sd (pairs, _mm_unpackhi_pd (pairs, pairs)));
        }
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, peaks);
        peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
#endif
        for (; i < count; ++i)
        {
            peak = std::max (peak, std::abs (samples[i]));
            sum += (double) samples[i] * (double) samples[i];
        }
        return { peak, count > 0 ? (float) std::sqrt (sum / count) : 0.0f };
    }

    /** Whether a sample passes full scale; a NaN sample never does. */
    bool passesFullScale (const float* samples, int count) noexcept
    {
        int i = 0;
#if KELM_METER_SSE2
        const auto signBit = _mm_set1_ps (-0.0f);
        auto peaks = _mm_setzero_ps();
        for (; i + 3 < count; i += 4)
            peaks = _mm_max_ps (_mm_andnot_ps (signBit, _mm_loadu_ps (samples + i)), peaks);
        // One comparison of the four running maxima against 1.0 covers every full group of four
        // samples; only the remainder goes to the scalar loop.
        if (_mm_movemask_ps (_mm_cmpgt_ps (peaks, _mm_set1_ps (1.0f))) != 0)
            return true;
#endif
        for (; i < count; ++i)
            if (std::abs (samples[i]) > 1.0f)
                return true;
        return false;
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

void MeterLevels::noteClipping (const juce::AudioBuffer<float>& block) noexcept
{
    if (clip.load (std::memory_order_relaxed) || block.hasBeenCleared())
        return;
    for (int channel = 0; channel < juce::jmin (block.getNumChannels(), 2); ++channel)
        if (passesFullScale (block.getReadPointer (channel), block.getNumSamples()))
            clip.store (true, std::memory_order_relaxed);
}
} // namespace kelm::core

/*
 * Measures the first two channels of each block and raises per-channel peak and RMS slots to the
 * block's values when they are larger. Any magnitude above 1 sets a clip flag. Here the slots only
 * ever go up, so they keep the loudest block measured.
 */
#include "MeterLevels.h"

#include <cmath>
#include <cstddef>

namespace kelm::plugins::kelmdelay
{
namespace
{
    void raiseTo (std::atomic<float>& slot, float value) noexcept
    {
        auto stored = slot.load (std::memory_order_relaxed);
        // compare_exchange_weak reloads stored when it fails. The loop therefore ends once value
        // is no longer larger or the store lands, and a NaN value is never stored.
        while (value > stored && ! slot.compare_exchange_weak (stored, value, std::memory_order_relaxed))
        {
        }
    }

    float rootMeanSquare (const float* samples, int count) noexcept
    {
        // Two interleaved sums: the compiler can then square and add pairs of samples at once.
        double even = 0.0, odd = 0.0;
        int i = 0;
        for (; i + 1 < count; i += 2)
        {
            even += (double) samples[i] * (double) samples[i];
            odd += (double) samples[i + 1] * (double) samples[i + 1];
        }
        // An odd count leaves one sample over: with 5, the loop takes samples 0 to 3 and sample 4
        // is added here.
        if (i < count)
            even += (double) samples[i] * (double) samples[i];
        return (float) std::sqrt ((even + odd) / count);
    }
} // namespace

void MeterLevels::measure (const juce::AudioBuffer<float>& block) noexcept
{
    const auto samples = block.getNumSamples();
    const auto cleared = block.hasBeenCleared();
    for (int channel = 0; channel < juce::jmin (block.getNumChannels(), 2); ++channel)
    {
        const auto magnitude = cleared ? 0.0f : block.getMagnitude (channel, 0, samples);
        // An empty block skips rootMeanSquare, whose division by count would otherwise divide by
        // zero.
        const auto blockRms = (cleared || samples == 0) ? 0.0f : rootMeanSquare (block.getReadPointer (channel), samples);

        raiseTo (peak[(std::size_t) channel], magnitude);
        raiseTo (rms[(std::size_t) channel], blockRms);
        if (magnitude > 1.0f)
            clip.store (true, std::memory_order_relaxed);
    }
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include "FloatLanes.h"

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace kelm::plugins::kelmdelay
{
/** A circular delay memory read at fractional delays with four-point Lagrange interpolation.
    Where the reads go over time is DelayMotion's business; DelayLinePair reads two lines a
    block at a time. */
class DelayLine
{
public:
    /** A read position with its interpolation weights, recomputed only when the delay moves. */
    struct ReadPosition
    {
        float delay = -1.0f;
        int whole = 0;
        std::array<float, 4> weights {};
    };

    /** Sizes and clears the line; the only operation that allocates. */
    void prepare (double sampleRate, double maxSeconds);

    /** Silences the memory and returns the write index to its start, keeping the size. */
    void reset() noexcept;

    void push (float sample) noexcept
    {
        if (buffer.empty())
            return;
        buffer[(std::size_t) writeIndex] = sample;
        if (++writeIndex == length)
            writeIndex = 0;
    }

    /** The input delayed by delaySamples, limited to 1 ... length − 6. */
    float read (float delaySamples) const noexcept
    {
        ReadPosition position;
        aim (position, delaySamples);
        return readAt (position);
    }

    /** The input delayed to a position; an unprepared line gives silence. */
    float readAt (const ReadPosition& position) const noexcept
    {
        if (buffer.empty())
            return 0.0f;
        return interpolateSamples<float> (buffer.data(), position, writeIndex, length);
    }

    /** A delay in samples brought into 1 ... length − 6, the range the line can read. */
    float limitDelay (float delaySamples) const noexcept
    {
        const auto longest = (float) (length - 6);
        return delaySamples < 1.0f ? 1.0f : (delaySamples < longest ? delaySamples : longest);
    }

    /** Moves a position to a delay, limited like read(), and sets its weights. */
    void aim (ReadPosition& position, float delaySamples) const noexcept
    {
        const auto d = limitDelay (delaySamples);
        if (d == position.delay)
            return;
        const auto n = (int) d;
        const auto f = d - (float) n;
        position.delay = d;
        position.whole = n;
        position.weights = { -f * (f - 1.0f) * (f - 2.0f) / 6.0f, (f + 1.0f) * (f - 1.0f) * (f - 2.0f) / 2.0f,
                             -(f + 1.0f) * f * (f - 2.0f) / 2.0f, f * (f + 1.0f) * (f - 1.0f) / 6.0f };
    }

    /** The four-point read at a position from the write index, in the order the weights are
        summed; sampleAt gives the sample (or pair of samples) at an index. */
    template <typename SampleAt>
    static auto interpolate (const ReadPosition& position, int writeIndex, int length, SampleAt sampleAt) noexcept
    {
        const auto wrap = [length] (int index) { return index < 0 ? index + length : index; };
        const auto base = wrap (writeIndex - position.whole);
        const auto& w = position.weights;
        // All four points lie before the wrap-around nearly always; skip the index checks then.
        if (base >= 3)
            return w[0] * sampleAt (base) + w[1] * sampleAt (base - 1) + w[2] * sampleAt (base - 2) + w[3] * sampleAt (base - 3);
        return w[0] * sampleAt (base) + w[1] * sampleAt (wrap (base - 1)) + w[2] * sampleAt (wrap (base - 2))
               + w[3] * sampleAt (wrap (base - 3));
    }

    /** The read at a position from the write index of one frame (float) or of four frames in
        a row (Float4) of one channel; four frames read only where none of their points wraps. */
    template <typename Value>
    static Value interpolateSamples (const float* samples, const ReadPosition& position, int writeIndex, int length) noexcept
    {
        if constexpr (std::is_same_v<Value, float>)
            return interpolate (position, writeIndex, length, [samples] (int index) { return samples[index]; });
        else
        {
            const auto base = writeIndex - position.whole;
            const auto& w = position.weights;
            return Value (w[0]) * Value::load (samples + base) + Value (w[1]) * Value::load (samples + base - 1)
                   + Value (w[2]) * Value::load (samples + base - 2) + Value (w[3]) * Value::load (samples + base - 3);
        }
    }

    int getLength() const noexcept { return length; }

private:
    friend class DelayLinePair;

    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;
};
} // namespace kelm::plugins::kelmdelay

#pragma once

#include "FloatPair.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <optional>
#include <vector>

namespace kelm::plugins::kelmdelay
{
/** A circular fractional delay line read with four-point Lagrange interpolation. Its read
    position glides toward a new target when the change is small (a short pitch bend) and
    crossfades between two fixed read positions when it is large (no zipper, no pitch sweep).
    Call push() before nextSample() in every sample step. */
class DelayLine
{
public:
    /** Sizes and clears the line; the only operation that allocates. */
    void prepare (double sampleRate, double maxSeconds);

    /** Silences the memory and returns the read position to its start, keeping the size. */
    void reset() noexcept;

    void push (float sample) noexcept
    {
        if (buffer.empty())
            return;
        buffer[(std::size_t) writeIndex] = sample;
        if (++writeIndex == length)
            writeIndex = 0;
    }

    /** One read step: moves the read position toward the target and returns the delayed sample. */
    float nextSample() noexcept
    {
        if (buffer.empty())
            return 0.0f;

        const auto distance = target - current;
        if (fadePosition < 0 && std::abs (distance) <= 2.0f)
        {
            if (distance != 0.0f)
            {
                current += std::clamp (distance, -0.5f, 0.5f);
                aim (currentPosition, current);
            }
            return readAt (currentPosition);
        }
        return crossfadeStep (distance);
    }

    /** The input delayed by delaySamples, limited to 1 ... length − 6. */
    float read (float delaySamples) const noexcept
    {
        ReadPosition position;
        aim (position, delaySamples);
        return readAt (position);
    }

    void setTarget (float samples) noexcept { target = samples; }

    /** A delay in samples brought into 1 ... length − 6, the range the line can read. */
    float limitDelay (float delaySamples) const noexcept
    {
        const auto longest = (float) (length - 6);
        return delaySamples < 1.0f ? 1.0f : (delaySamples < longest ? delaySamples : longest);
    }

    class RestingPair;

    /** Two lines resting in step: the same length and write index, no crossfade, both on the same
        read position and already at their target. They stay so while both are pushed every
        sample and keep their target, so a block can run them as one RestingPair; nothing when
        they are not in step. */
    static std::optional<RestingPair> restingPair (DelayLine& left, DelayLine& right) noexcept;

    int getLength() const noexcept { return length; }
    int getFadeLength() const noexcept { return fadeLength; }

private:
    /** A read position with its interpolation weights, recomputed only when the delay moves. */
    struct ReadPosition
    {
        float delay = -1.0f;
        int whole = 0;
        std::array<float, 4> weights {};
    };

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

    float readAt (const ReadPosition& position) const noexcept
    {
        const auto* samples = buffer.data();
        return interpolate (position, writeIndex, length, [samples] (int index) { return samples[index]; });
    }

    /** Starts a crossfade or queues the request behind the running one, then fades one step. */
    float crossfadeStep (float distance) noexcept;

    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;
    float current = 4.0f;
    float target = 4.0f;
    float previous = 4.0f;
    float pending = 4.0f;
    bool hasPending = false;
    int fadePosition = -1;
    int fadeLength = 2400;

    ReadPosition currentPosition;
    ReadPosition previousPosition;

    /** cos and sin of each crossfade step's angle, computed once in prepare. */
    struct FadeGains
    {
        float outgoing, incoming;
    };
    std::vector<FadeGains> fadeGains;
};

/** Two delay lines resting in step, run together on working copies of their write index and read
    position: one index update and one set of weights serve both, and nothing of them is re-read
    from the lines after each store into the buffers. Call finish() after the last sample. */
class DelayLine::RestingPair
{
public:
    /** The same as push on each line. */
    void push (FloatPair samples) noexcept
    {
        left[writeIndex] = samples.left();
        right[writeIndex] = samples.right();
        if (++writeIndex == length)
            writeIndex = 0;
    }

    /** The same as nextSample on each line. */
    FloatPair nextSample() const noexcept
    {
        const auto* l = left;
        const auto* r = right;
        return interpolate (position, writeIndex, length, [l, r] (int index) { return FloatPair (l[index], r[index]); });
    }

    /** Hands the advanced write index back to both lines. */
    void finish() noexcept { leftLine.writeIndex = rightLine.writeIndex = writeIndex; }

private:
    friend class DelayLine;
    RestingPair (DelayLine& leftLine, DelayLine& rightLine) noexcept;

    DelayLine& leftLine;
    DelayLine& rightLine;
    float* left;
    float* right;
    int length;
    int writeIndex;
    ReadPosition position;
};
} // namespace kelm::plugins::kelmdelay

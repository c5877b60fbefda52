#pragma once

#include "FloatPair.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cassert>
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
        return advance (motion, [this] (const ReadPosition& position) { return readAt (position); });
    }

    /** The input delayed by delaySamples, limited to 1 ... length − 6. */
    float read (float delaySamples) const noexcept
    {
        ReadPosition position;
        aim (position, delaySamples);
        return readAt (position);
    }

    void setTarget (float samples) noexcept { motion.target = samples; }

    /** A delay in samples brought into 1 ... length − 6, the range the line can read. */
    float limitDelay (float delaySamples) const noexcept
    {
        const auto longest = (float) (length - 6);
        return delaySamples < 1.0f ? 1.0f : (delaySamples < longest ? delaySamples : longest);
    }

    class Pair;

    /** Two lines in step run as one for a block: the same length and write index and the same
        read position and target. They stay so while both are pushed every sample and get the
        same targets, as the two channels of the echo do. */
    static Pair pair (DelayLine& left, DelayLine& right) noexcept;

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

    /** Where the line reads, where it is heading and how far a crossfade has come. */
    struct Motion
    {
        float current = 4.0f;
        float target = 4.0f;
        float previous = 4.0f;
        float pending = 4.0f;
        bool hasPending = false;
        int fadePosition = -1;
        ReadPosition currentPosition;
        ReadPosition previousPosition;
    };

    /** One read step of a motion: glides toward the target, or starts, queues and runs a
        crossfade. read gives the sample (or pair of samples) at a read position. */
    template <typename Read>
    auto advance (Motion& m, Read read) const noexcept -> decltype (read (m.currentPosition))
    {
        const auto distance = m.target - m.current;
        if (m.fadePosition < 0 && std::abs (distance) <= 2.0f)
        {
            if (distance != 0.0f)
            {
                m.current += std::clamp (distance, -0.5f, 0.5f);
                aim (m.currentPosition, m.current);
            }
            return read (m.currentPosition);
        }
        return crossfadeStep (m, distance, read);
    }

    template <typename Read>
    auto crossfadeStep (Motion& m, float distance, Read read) const noexcept -> decltype (read (m.currentPosition))
    {
        if (m.fadePosition < 0)
            startCrossfade (m, m.target);
        else if (std::abs (distance) > 0.01f)
        {
            // Both read positions stay put while a crossfade runs; only the newest request survives.
            m.pending = m.target;
            m.hasPending = true;
        }

        const auto step = m.fadePosition;
        const auto& gains = fadeGains[(std::size_t) step];
        const auto y = read (m.previousPosition) * gains.outgoing + read (m.currentPosition) * gains.incoming;

        m.fadePosition = step + 1;
        if (m.fadePosition >= fadeLength)
        {
            m.fadePosition = -1;
            if (m.hasPending)
            {
                m.hasPending = false;
                startCrossfade (m, m.pending);
            }
        }
        return y;
    }

    void startCrossfade (Motion& m, float towards) const noexcept
    {
        m.previous = m.current;
        m.current = limitDelay (towards);
        m.fadePosition = 0;
        // The positions stay fixed for the whole crossfade, so their weights are set once here.
        aim (m.previousPosition, m.previous);
        aim (m.currentPosition, m.current);
    }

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

    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;
    Motion motion;
    int fadeLength = 2400;

    /** cos and sin of each crossfade step's angle, computed once in prepare. */
    struct FadeGains
    {
        float outgoing, incoming;
    };
    std::vector<FadeGains> fadeGains;
};

/** Two delay lines in step, run together on working copies of their write index and motion:
    one index update, one read step and one set of weights serve both, and nothing of them is
    re-read from the lines after each store into the buffers. Call finish() after the last sample. */
class DelayLine::Pair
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
    FloatPair nextSample() noexcept
    {
        return lines.left.advance (motion, [this] (const ReadPosition& position) { return readAt (position); });
    }

    /** Resting lines (no crossfade, on their target) stay at rest for as long as their target
        stays, so a block can skip the read step's checks. */
    bool isResting() const noexcept { return motion.fadePosition < 0 && motion.current == motion.target; }

    /** nextSample for resting lines. */
    FloatPair restingSample() const noexcept { return readAt (motion.currentPosition); }

    /** Hands the advanced write index and motion back to both lines. */
    void finish() noexcept;

private:
    friend class DelayLine;
    Pair (DelayLine& leftLine, DelayLine& rightLine) noexcept;

    FloatPair readAt (const ReadPosition& position) const noexcept
    {
        const auto* l = left;
        const auto* r = right;
        return interpolate (position, writeIndex, length, [l, r] (int index) { return FloatPair (l[index], r[index]); });
    }

    struct
    {
        DelayLine& left;
        DelayLine& right;
    } lines;
    float* left;
    float* right;
    int length;
    int writeIndex;
    Motion motion;
};

// Inline, so a pair made for a block stays in registers instead of memory the stores could change.
inline DelayLine::Pair DelayLine::pair (DelayLine& left, DelayLine& right) noexcept
{
    assert (left.length == right.length && left.writeIndex == right.writeIndex
            && left.motion.current == right.motion.current && left.motion.target == right.motion.target
            && left.motion.previous == right.motion.previous && left.motion.fadePosition == right.motion.fadePosition
            && left.motion.hasPending == right.motion.hasPending && left.motion.pending == right.motion.pending);
    return Pair (left, right);
}

inline DelayLine::Pair::Pair (DelayLine& l, DelayLine& r) noexcept
    : lines { l, r }, left (l.buffer.data()), right (r.buffer.data()), length (l.length), writeIndex (l.writeIndex),
      motion (l.motion)
{
}

inline void DelayLine::Pair::finish() noexcept
{
    lines.left.writeIndex = lines.right.writeIndex = writeIndex;
    lines.left.motion = lines.right.motion = motion;
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include "FloatLanes.h"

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

        const auto step = (std::size_t) m.fadePosition;
        const auto y = read (m.previousPosition) * fadeOutgoing[step] + read (m.currentPosition) * fadeIncoming[step];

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

    float readAt (const ReadPosition& position) const noexcept
    {
        return interpolateSamples<float> (buffer.data(), position, writeIndex, length);
    }

    std::vector<float> buffer;
    int length = 0;
    int writeIndex = 0;
    Motion motion;
    int fadeLength = 2400;

    /** cos and sin of each crossfade step's angle, computed once in prepare; kept apart so
        four steps' gains load at once. */
    std::vector<float> fadeOutgoing;
    std::vector<float> fadeIncoming;
};

/** Two delay lines in step, run together a run of frames at a time on working copies of their
    write index and motion: one read step and one set of weights serve both, and reads at a fixed
    position take four frames per step. Call finish() after the last frame. */
class DelayLine::Pair
{
public:
    /** How many frames can be read before they are pushed: the reads of that many frames reach
        only samples already in the lines, wherever the motion goes meanwhile. */
    int framesReadableAhead() const noexcept
    {
        auto shortest = std::min (motion.current, lines.left.limitDelay (motion.target));
        if (motion.fadePosition >= 0)
            shortest = std::min (shortest, motion.previous);
        if (motion.hasPending)
            shortest = std::min (shortest, lines.left.limitDelay (motion.pending));
        return (int) shortest - 1;
    }

    /** The samples nextSample would give on each line for the next n frames, each after its
        frame's push; n is at most framesReadableAhead(). */
    void read (int n, float* leftOut, float* rightOut) noexcept
    {
        for (int done = 0; done < n;)
        {
            const auto index = wrap (writeIndex + done + 1);
            if (motion.fadePosition < 0 && motion.current == motion.target)
            {
                // At rest the position stays put for the rest of the run.
                readResting (index, n - done, leftOut + done, rightOut + done);
                return;
            }
            if (motion.fadePosition >= 0)
            {
                done += readCrossfading (index, n - done, leftOut + done, rightOut + done);
                continue;
            }
            // A glide step or the first step of a crossfade moves the position: one frame.
            const auto y = lines.left.advance (motion, [this, index] (const ReadPosition& position) {
                return interpolate (position, index, length, [this] (int i) { return FloatPair (left[i], right[i]); });
            });
            leftOut[done] = y.left();
            rightOut[done] = y.right();
            ++done;
        }
    }

    /** Stores n frames, n at most the line length, and advances the write index past them. */
    void push (int n, const float* leftIn, const float* rightIn) noexcept
    {
        const auto beforeWrap = std::min (n, length - writeIndex);
        std::copy_n (leftIn, beforeWrap, left + writeIndex);
        std::copy_n (rightIn, beforeWrap, right + writeIndex);
        std::copy_n (leftIn + beforeWrap, n - beforeWrap, left);
        std::copy_n (rightIn + beforeWrap, n - beforeWrap, right);
        writeIndex = wrap (writeIndex + n);
    }

    /** Hands the advanced write index and motion back to both lines. */
    void finish() noexcept;

private:
    friend class DelayLine;
    Pair (DelayLine& leftLine, DelayLine& rightLine) noexcept;

    int wrap (int index) const noexcept { return index >= length ? index - length : index; }

    void readResting (int firstIndex, int n, float* leftOut, float* rightOut) const noexcept
    {
        // A copy: the weights stay in registers instead of being re-read after every store.
        const auto position = motion.currentPosition;
        forEachChannel (leftOut, rightOut, [&] (const float* samples, float* out) {
            forEachReadGroup (firstIndex, n, position.whole, [&] (int frame, int index, auto lanes) {
                using Value = decltype (lanes);
                storeSamples (out + frame, interpolateSamples<Value> (samples, position, index, length));
            });
        });
    }

    /** Up to n steps of a running crossfade, up to its end; returns how many. */
    int readCrossfading (int firstIndex, int n, float* leftOut, float* rightOut) noexcept
    {
        auto& m = motion;
        const auto steps = std::min (n, lines.left.fadeLength - m.fadePosition);
        // Both read positions stay put while a crossfade runs; only the newest request survives.
        if (std::abs (m.target - m.current) > 0.01f)
        {
            m.pending = m.target;
            m.hasPending = true;
        }

        const auto* outgoing = lines.left.fadeOutgoing.data() + m.fadePosition;
        const auto* incoming = lines.left.fadeIncoming.data() + m.fadePosition;
        const auto previous = m.previousPosition;
        const auto current = m.currentPosition;
        const auto longest = std::max (previous.whole, current.whole);
        forEachChannel (leftOut, rightOut, [&] (const float* samples, float* out) {
            forEachReadGroup (firstIndex, steps, longest, [&] (int frame, int index, auto lanes) {
                using Value = decltype (lanes);
                const auto y = interpolateSamples<Value> (samples, previous, index, length) * loadSamples<Value> (outgoing + frame)
                               + interpolateSamples<Value> (samples, current, index, length) * loadSamples<Value> (incoming + frame);
                storeSamples (out + frame, y);
            });
        });

        m.fadePosition += steps;
        if (m.fadePosition >= lines.left.fadeLength)
        {
            m.fadePosition = -1;
            if (m.hasPending)
            {
                m.hasPending = false;
                lines.left.startCrossfade (m, m.pending);
            }
        }
        return steps;
    }

    template <typename ChannelRead>
    void forEachChannel (float* leftOut, float* rightOut, ChannelRead channelRead) const noexcept
    {
        channelRead (left, leftOut);
        channelRead (right, rightOut);
    }

    /** Calls read (frame, writeIndex, Float4 {}) for four frames in a row whose oldest points, at
        the longest delay read, lie after the start of the buffer, and read (frame, writeIndex,
        float {}) for each other frame. The newest points never reach the end of the buffer: a
        run is shorter than its shortest delay. */
    template <typename Read>
    void forEachReadGroup (int firstIndex, int n, int longest, Read read) const noexcept
    {
        for (int frame = 0; frame < n;)
        {
            const auto index = wrap (firstIndex + frame);
            if (frame + 4 <= n && index - longest - 3 >= 0)
            {
                read (frame, index, Float4 (0.0f));
                frame += 4;
            }
            else
            {
                read (frame, index, 0.0f);
                ++frame;
            }
        }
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

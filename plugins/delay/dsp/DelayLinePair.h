#pragma once

#include "DelayMotion.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace kelm::plugins::kelmdelay
{
/** Two delay lines of the same length and write index, read at the positions of one motion,
    run together a run of frames at a time on a working copy of their write index: one read
    step and one set of weights serve both, and reads at a fixed position take four frames per
    step. They stay in step while both are pushed every frame, as the two channels of the echo
    are. Call finish() after the last frame. */
class DelayLinePair
{
public:
    // Inline, so a pair made for a block stays in registers instead of memory the stores could change.
    DelayLinePair (DelayLine& leftLine, DelayLine& rightLine, DelayMotion& sharedMotion) noexcept
        : lines { leftLine, rightLine }, motion (sharedMotion), left (leftLine.buffer.data()), right (rightLine.buffer.data()),
          length (leftLine.length), writeIndex (leftLine.writeIndex)
    {
        assert (leftLine.length == rightLine.length && leftLine.writeIndex == rightLine.writeIndex);
    }

    /** How many frames can be read before they are pushed: the reads of that many frames reach
        only samples already in the lines, wherever the motion goes meanwhile. */
    int framesReadableAhead() const noexcept { return (int) motion.shortestDelayAhead (lines.left) - 1; }

    /** The samples stepping the motion would read from each line for the next n frames, each
        after its frame's push; n is at most framesReadableAhead(). */
    void read (int n, float* leftOut, float* rightOut) noexcept
    {
        for (int done = 0; done < n;)
        {
            const auto index = wrap (writeIndex + done + 1);
            if (motion.isResting())
            {
                // At rest the position stays put for the rest of the run.
                readResting (index, n - done, leftOut + done, rightOut + done);
                return;
            }
            if (motion.isCrossfading())
            {
                done += readCrossfading (index, n - done, leftOut + done, rightOut + done);
                continue;
            }
            // A glide step or the first step of a crossfade moves the position: one frame.
            const auto y = motion.step (lines.left, [this, index] (const DelayLine::ReadPosition& position) {
                return DelayLine::interpolate (position, index, length, [this] (int i) { return FloatPair (left[i], right[i]); });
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

    /** Hands the advanced write index back to both lines. */
    void finish() noexcept { lines.left.writeIndex = lines.right.writeIndex = writeIndex; }

private:
    int wrap (int index) const noexcept { return index >= length ? index - length : index; }

    void readResting (int firstIndex, int n, float* leftOut, float* rightOut) const noexcept
    {
        // A copy: the weights stay in registers instead of being re-read after every store.
        const auto position = motion.getCurrentPosition();
        forEachReadGroup (firstIndex, n, position.whole, [&] (int frame, int index, auto lanes) {
            using Value = decltype (lanes);
            storeSamples (leftOut + frame, DelayLine::interpolateSamples<Value> (left, position, index, length));
            storeSamples (rightOut + frame, DelayLine::interpolateSamples<Value> (right, position, index, length));
        });
    }

    /** Up to n steps of a running crossfade, up to its end; returns how many. */
    int readCrossfading (int firstIndex, int n, float* leftOut, float* rightOut) noexcept
    {
        const auto steps = std::min (n, motion.getCrossfadeStepsLeft());
        motion.keepNewestRequest();

        const auto* outgoing = motion.getOutgoingGains();
        const auto* incoming = motion.getIncomingGains();
        const auto previous = motion.getPreviousPosition();
        const auto current = motion.getCurrentPosition();
        const auto longest = std::max (previous.whole, current.whole);
        forEachReadGroup (firstIndex, steps, longest, [&] (int frame, int index, auto lanes) {
            using Value = decltype (lanes);
            const auto outgoingGain = loadSamples<Value> (outgoing + frame);
            const auto incomingGain = loadSamples<Value> (incoming + frame);
            for (auto [samples, out] : { std::pair { left, leftOut }, std::pair { right, rightOut } })
                storeSamples (out + frame, DelayLine::interpolateSamples<Value> (samples, previous, index, length) * outgoingGain
                                               + DelayLine::interpolateSamples<Value> (samples, current, index, length) * incomingGain);
        });

        motion.advanceCrossfade (lines.left, steps);
        return steps;
    }

    /** Calls read (frame, writeIndex, Float4 {}) for four frames in a row whose oldest points, at
        the longest delay read, lie after the start of the buffer, and read (frame, writeIndex,
        float {}) for each other frame. The newest points never reach the end of the buffer: a
        run is shorter than its shortest delay. Where the groups go is worked out once per
        stretch between two wraps of the write index, not for every group. */
    template <typename Read>
    void forEachReadGroup (int firstIndex, int n, int longest, Read read) const noexcept
    {
        for (int frame = 0; frame < n;)
        {
            // Within a stretch, frame f writes at offset + f.
            const auto offset = wrap (firstIndex + frame) - frame;
            const auto stretchEnd = std::min (n, length - offset);
            // Frames whose oldest point would fall before the start of the buffer go one by one.
            const auto groupsStart = std::clamp (longest + 3 - offset, frame, stretchEnd);
            for (; frame < groupsStart; ++frame)
                read (frame, offset + frame, 0.0f);
            for (; frame + 4 <= stretchEnd; frame += 4)
                read (frame, offset + frame, Float4 (0.0f));
            for (; frame < stretchEnd; ++frame)
                read (frame, offset + frame, 0.0f);
        }
    }

    struct
    {
        DelayLine& left;
        DelayLine& right;
    } lines;
    DelayMotion& motion;
    float* left;
    float* right;
    int length;
    int writeIndex;
};
} // namespace kelm::plugins::kelmdelay

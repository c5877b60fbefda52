#pragma once

#include "DelayLine.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kelm::plugins::kelmdelay
{
/** Where a delay line reads and where it is heading. The read position glides toward a new
    target when the change is small (a short pitch bend) and crossfades between two fixed read
    positions when it is large (no zipper, no pitch sweep); a change asked for during a
    crossfade waits for its end, and only the newest one does. One motion can serve several
    lines of the same length read in step. */
class DelayMotion
{
public:
    /** Computes the crossfade's gains for the rate; the only operation that allocates. */
    void prepare (double sampleRate);

    /** Settles at the start delay with no crossfade running, on a prepared line. */
    void reset (const DelayLine& line) noexcept;

    void setTarget (float samples) noexcept { target = samples; }

    /** One read step: moves the read position toward the target and returns the delayed
        sample; read gives the sample (or pair of samples) at a read position of line. */
    template <typename Read>
    auto step (const DelayLine& line, Read read) noexcept -> decltype (read (std::declval<const DelayLine::ReadPosition&>()))
    {
        const auto distance = target - current;
        if (! isCrossfading() && std::abs (distance) <= 2.0f)
        {
            if (distance != 0.0f)
            {
                current += std::clamp (distance, -0.5f, 0.5f);
                line.aim (currentPosition, current);
            }
            return read (currentPosition);
        }

        if (! isCrossfading())
            startCrossfade (line, target);
        else
            keepNewestRequest();
        const auto fadeStep = (std::size_t) fadePosition;
        const auto y = read (previousPosition) * fadeOutgoing[fadeStep] + read (currentPosition) * fadeIncoming[fadeStep];
        advanceCrossfade (line, 1);
        return y;
    }

    bool isCrossfading() const noexcept { return fadePosition >= 0; }
    bool isResting() const noexcept { return ! isCrossfading() && current == target; }

    /** The shortest delay any read reaches before the next setTarget: a block reader can read
        that many frames less one before pushing them. */
    float shortestDelayAhead (const DelayLine& line) const noexcept
    {
        auto shortest = std::min (current, line.limitDelay (target));
        if (isCrossfading())
            shortest = std::min (shortest, previous);
        if (hasPending)
            shortest = std::min (shortest, line.limitDelay (pending));
        return shortest;
    }

    /** During a crossfade: the position faded to, the one faded from, and the gains of both
        for the steps left, which a block reader runs at once. */
    const DelayLine::ReadPosition& getCurrentPosition() const noexcept { return currentPosition; }
    const DelayLine::ReadPosition& getPreviousPosition() const noexcept { return previousPosition; }
    int getCrossfadeStepsLeft() const noexcept { return fadeLength - fadePosition; }
    const float* getOutgoingGains() const noexcept { return fadeOutgoing.data() + fadePosition; }
    const float* getIncomingGains() const noexcept { return fadeIncoming.data() + fadePosition; }

    /** During a crossfade: queues the target if it moved. Both read positions stay put while a
        crossfade runs. */
    void keepNewestRequest() noexcept
    {
        if (std::abs (target - current) > 0.01f)
        {
            pending = target;
            hasPending = true;
        }
    }

    /** Counts steps of a running crossfade; at its end the queued change, if any, starts. */
    void advanceCrossfade (const DelayLine& line, int steps) noexcept
    {
        fadePosition += steps;
        if (fadePosition >= fadeLength)
        {
            fadePosition = -1;
            if (hasPending)
            {
                hasPending = false;
                startCrossfade (line, pending);
            }
        }
    }

    int getFadeLength() const noexcept { return fadeLength; }

private:
    void startCrossfade (const DelayLine& line, float towards) noexcept
    {
        previous = current;
        current = line.limitDelay (towards);
        fadePosition = 0;
        // The positions stay fixed for the whole crossfade, so their weights are set once here.
        line.aim (previousPosition, previous);
        line.aim (currentPosition, current);
    }

    /** Where an unprepared or reset line reads. */
    static constexpr float startDelay = 4.0f;

    float current = startDelay;
    float target = startDelay;
    float previous = startDelay;
    float pending = startDelay;
    bool hasPending = false;
    int fadePosition = -1;
    DelayLine::ReadPosition currentPosition;
    DelayLine::ReadPosition previousPosition;
    // Set by prepare() from the sample rate and model::crossfadeSeconds.
    int fadeLength = 0;

    /** cos and sin of each crossfade step's angle; kept apart so four steps' gains load at once. */
    std::vector<float> fadeOutgoing;
    std::vector<float> fadeIncoming;
};
} // namespace kelm::plugins::kelmdelay

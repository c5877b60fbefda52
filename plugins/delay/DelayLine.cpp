#include "DelayLine.h"

namespace kelm::plugins::kelmdelay
{
void DelayLine::prepare (double sampleRate, double maxSeconds)
{
    length = std::max (16, (int) std::ceil (sampleRate * maxSeconds) + 8);
    buffer.resize ((std::size_t) length);
    fadeLength = std::max (1, (int) std::lround (sampleRate * 0.05));
    fadeGains.resize ((std::size_t) fadeLength);
    for (int step = 0; step < fadeLength; ++step)
    {
        const auto angle = (float) step / (float) fadeLength * 1.5707964f;
        fadeGains[(std::size_t) step] = { std::cos (angle), std::sin (angle) };
    }
    reset();
}

void DelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    current = target = pending = 4.0f;
    previous = current;
    hasPending = false;
    fadePosition = -1;
    currentPosition = {};
    previousPosition = {};
    aim (currentPosition, current);
}

std::optional<DelayLine::RestingPair> DelayLine::restingPair (DelayLine& left, DelayLine& right) noexcept
{
    const auto resting = [] (const DelayLine& line) {
        return ! line.buffer.empty() && line.fadePosition < 0 && line.current == line.target;
    };
    if (resting (left) && resting (right) && left.length == right.length && left.writeIndex == right.writeIndex
        && left.current == right.current)
        return RestingPair (left, right);
    return std::nullopt;
}

DelayLine::RestingPair::RestingPair (DelayLine& l, DelayLine& r) noexcept
    : leftLine (l), rightLine (r), left (l.buffer.data()), right (r.buffer.data()), length (l.length),
      writeIndex (l.writeIndex), position (l.currentPosition)
{
}

float DelayLine::crossfadeStep (float distance) noexcept
{
    if (fadePosition < 0)
    {
        previous = current;
        current = limitDelay (target);
        fadePosition = 0;
    }
    else if (std::abs (distance) > 0.01f)
    {
        // Both read positions stay put while a crossfade runs; only the newest request survives.
        pending = target;
        hasPending = true;
    }

    const auto step = fadePosition;
    const auto& gains = fadeGains[(std::size_t) step];
    aim (previousPosition, previous);
    aim (currentPosition, current);
    const auto y = readAt (previousPosition) * gains.outgoing + readAt (currentPosition) * gains.incoming;

    fadePosition = step + 1;
    if (fadePosition >= fadeLength)
    {
        fadePosition = -1;
        if (hasPending)
        {
            hasPending = false;
            previous = current;
            current = limitDelay (pending);
            fadePosition = 0;
        }
    }
    return y;
}
} // namespace kelm::plugins::kelmdelay

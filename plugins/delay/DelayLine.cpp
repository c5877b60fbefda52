/*
 * Sizes a delay line's buffer and its crossfade gain tables, then clears it. reset returns the
 * write index and the read motion to their defaults and keeps the allocation.
 */
#include "DelayLine.h"

#include "DelayModel.h"

namespace kelm::plugins::kelmdelay
{
void DelayLine::prepare (double sampleRate, double maxSeconds)
{
    // At 48000 Hz and 2.6 s the length is 124800 + 8 = 124808.
    length = std::max (16, (int) std::ceil (sampleRate * maxSeconds) + 8);
    buffer.resize ((std::size_t) length);
    fadeLength = std::max (1, (int) std::lround (sampleRate * model::crossfadeSeconds));
    fadeOutgoing.resize ((std::size_t) fadeLength);
    fadeIncoming.resize ((std::size_t) fadeLength);
    for (int step = 0; step < fadeLength; ++step)
    {
        // The angle runs from 0 to just below a quarter turn, and cos² + sin² = 1 keeps the
        // crossfade's power level.
        const auto angle = (float) step / (float) fadeLength * 1.5707964f;
        fadeOutgoing[(std::size_t) step] = std::cos (angle);
        fadeIncoming[(std::size_t) step] = std::sin (angle);
    }
    reset();
}

void DelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    motion = {};
    // The default position's delay of −1 makes aim compute the weights for the default current
    // delay.
    aim (motion.currentPosition, motion.current);
}
} // namespace kelm::plugins::kelmdelay

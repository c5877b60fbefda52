/*
 * Fills DelayMotion's equal-power crossfade gains for a sample rate and settles it at its start
 * delay; step reads those gain tables, so prepare comes first.
 */
#include "DelayMotion.h"

#include "DelayModel.h"

namespace kelm::plugins::kelmdelay
{
void DelayMotion::prepare (double sampleRate)
{
    // At 48 kHz this is lround(48000 × 0.05) = 2400 steps, and never fewer than one.
    fadeLength = std::max (1, (int) std::lround (sampleRate * model::crossfadeSeconds));
    fadeOutgoing.resize ((std::size_t) fadeLength);
    fadeIncoming.resize ((std::size_t) fadeLength);
    for (int fadeStep = 0; fadeStep < fadeLength; ++fadeStep)
    {
        // Angles span 0 to just under π/2, so cos² + sin² = 1 keeps the summed power steady.
        const auto angle = (float) fadeStep / (float) fadeLength * 1.5707964f;
        fadeOutgoing[(std::size_t) fadeStep] = std::cos (angle);
        fadeIncoming[(std::size_t) fadeStep] = std::sin (angle);
    }
}

void DelayMotion::reset (const DelayLine& line) noexcept
{
    current = target = previous = pending = startDelay;
    hasPending = false;
    fadePosition = -1;
    currentPosition = previousPosition = {};
    line.aim (currentPosition, current);
}
} // namespace kelm::plugins::kelmdelay

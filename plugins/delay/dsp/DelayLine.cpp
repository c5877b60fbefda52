/*
 * Sizes the circular memory for maxSeconds plus eight spare samples, never under sixteen, and
 * clears it with the write index at zero.
 */
#include "DelayLine.h"

#include <algorithm>
#include <cmath>

namespace kelm::plugins::kelmdelay
{
void DelayLine::prepare (double sampleRate, double maxSeconds)
{
    length = std::max (16, (int) std::ceil (sampleRate * maxSeconds) + 8);
    buffer.resize ((std::size_t) length);
    reset();
}

void DelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}
} // namespace kelm::plugins::kelmdelay

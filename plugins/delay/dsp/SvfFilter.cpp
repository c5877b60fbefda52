/*
 * Recomputes the trapezoidal state-variable filter's coefficients from cutoff, q and sample rate,
 * only when a setter has marked them stale.
 */
#include "SvfFilter.h"

#include <cmath>

namespace kelm::plugins::kelmdelay
{
void SvfFilter::update()
{
    if (! coefficientsStale)
        return;
    coefficientsStale = false;
    constexpr double pi = 3.14159265358979323846;
    // g is the integrator gain, warped by the tangent. For example, 1000 Hz at 44100 Hz gives
    // tan(0.0712), about 0.0714.
    const auto g = (float) std::tan (pi * (double) cutoff / sampleRate);
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}
} // namespace kelm::plugins::kelmdelay

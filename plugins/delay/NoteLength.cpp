#include "NoteLength.h"

#include <array>
#include <cstddef>

namespace kelm::plugins::kelmdelay
{
double noteLengthMs (int index, double bpm) noexcept
{
    // Lengths in quarter notes, in the order of the "sync" choices.
    constexpr std::array<double, 12> quarters { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 1.5, 0.75, 0.375,
                                                2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0 };
    if (index < 1 || index > (int) quarters.size() || ! (bpm > 0.0))
        return 0.0;
    return 60000.0 / bpm * quarters[(std::size_t) index - 1];
}
} // namespace kelm::plugins::kelmdelay

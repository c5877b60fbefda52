/*
 * Converts a sync row to milliseconds as 60000 / bpm times its beats; the negated bpm test also
 * rejects a NaN tempo.
 */
#include "NoteLength.h"

#include "DelayModel.h"

namespace kelm::plugins::kelmdelay
{
double noteLengthMs (int index, double bpm) noexcept
{
    if (index < 1 || index >= (int) model::noteValues.size() || ! (bpm > 0.0))
        return 0.0;
    return 60000.0 / bpm * model::noteValues[(std::size_t) index].beats;
}
} // namespace kelm::plugins::kelmdelay

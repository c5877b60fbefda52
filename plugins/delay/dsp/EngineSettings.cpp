/*
 * Turns the parameters' stored values into the engine's settings, using a note length at the host
 * tempo when sync is on.
 */
#include "EngineSettings.h"

#include "NoteLength.h"

namespace kelm::plugins::kelmdelay
{
DelayEngine::Settings engineSettingsFor (const model::Values& values, double bpm) noexcept
{
    const auto valueOf = [&values] (const model::Parameter& parameter) { return values[model::indexOf (parameter)]; };
    // Truncation maps the stored sync value to its row; for example, sync 3 (1/4) at 120 bpm gives
    // 500 ms.
    const auto noteIndex = (int) valueOf (model::sync);
    const auto isSynced = noteIndex > model::indexOf (model::Sync::off);
    const auto ms = isSynced ? noteLengthMs (noteIndex, bpm) : (double) valueOf (model::time);
    return { DelayEngine::limitDelayMs (ms), model::share (valueOf (model::feedback)), valueOf (model::tone),
             valueOf (model::pingpong) > 0.5f, model::share (valueOf (model::mix)) };
}
} // namespace kelm::plugins::kelmdelay

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace kelm::core
{
/** Levels for one meter, shared by a processor and its editor's level meter. The audio thread
    raises each value to the largest seen; the meter takes and clears it with an exchange, so
    every peak between two readings is seen once. */
struct MeterLevels
{
    std::array<std::atomic<float>, 2> peak {};
    std::array<std::atomic<float>, 2> rms {};
    std::atomic<bool> clip { false };

    /** Audio thread: folds the block's peak and RMS of its first two channels in. */
    void measure (const juce::AudioBuffer<float>& block) noexcept;

    /** Audio thread: sets clip when a sample of the first two channels passes full scale and
        measures nothing else, so a lamp shows what happened while no view was open. Nothing to
        do once it is set. */
    void noteClipping (const juce::AudioBuffer<float>& block) noexcept;
};
} // namespace kelm::core

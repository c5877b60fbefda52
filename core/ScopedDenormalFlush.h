#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace kelm::core
{
/** Flushes denormals to zero while it lives, as juce::ScopedNoDenormals does, but writes the
    floating-point control register only when they are not flushed already. Hosts and the
    plug-in's own frame usually have set the mode, and every write of the register holds the
    processor up for longer than a small block's worth of reading it. */
class ScopedDenormalFlush
{
public:
    ScopedDenormalFlush() noexcept
    {
        if (! juce::FloatVectorOperations::areDenormalsDisabled())
            flush.emplace();
    }

private:
    std::optional<juce::ScopedNoDenormals> flush;
};
} // namespace kelm::core

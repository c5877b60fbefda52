#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#if defined(__SSE__) || defined(_M_X64)
    #define KELM_DENORMAL_GUARD_SSE 1
#else
    #define KELM_DENORMAL_GUARD_SSE 0
#endif

namespace kelm::core
{
/** Flushes denormals to zero while in scope, like juce::ScopedNoDenormals, but on x86 writes the
    control register only when its flags are not set already: the audio threads of most hosts run
    with them set, and each write of the register costs more than a whole idle block. */
class DenormalGuard
{
public:
    DenormalGuard() noexcept;
    ~DenormalGuard();

    DenormalGuard (const DenormalGuard&) = delete;
    DenormalGuard& operator= (const DenormalGuard&) = delete;

private:
#if KELM_DENORMAL_GUARD_SSE
    unsigned int previous = 0;
    bool changed = false;
#else
    juce::ScopedNoDenormals guard;
#endif
};
} // namespace kelm::core

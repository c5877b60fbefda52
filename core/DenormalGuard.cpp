/*
 * On SSE targets, sets the flush-to-zero and denormals-are-zero bits of MXCSR for the guard's
 * lifetime. The saved register is restored only if the constructor changed it. Elsewhere, the
 * member ScopedNoDenormals does the work.
 */
#include "DenormalGuard.h"

#if KELM_DENORMAL_GUARD_SSE
    #include <xmmintrin.h>
#endif

namespace kelm::core
{
#if KELM_DENORMAL_GUARD_SSE
namespace
{
    constexpr unsigned int flushBits = 0x8040; // flush-to-zero and denormals-are-zero
} // namespace

DenormalGuard::DenormalGuard() noexcept : previous (_mm_getcsr()), changed ((previous & flushBits) != flushBits)
{
    if (changed)
        _mm_setcsr (previous | flushBits);
}

DenormalGuard::~DenormalGuard()
{
    if (changed)
        _mm_setcsr (previous);
}
#else
DenormalGuard::DenormalGuard() noexcept = default;
DenormalGuard::~DenormalGuard() = default;
#endif
} // namespace kelm::core

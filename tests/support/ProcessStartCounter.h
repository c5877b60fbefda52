#pragma once

namespace kelm::test
{
/** Counts the attempts of any thread to start a process (fork, vfork, the exec and spawn
    families, system) while an instance lives. Every attempt is refused, so nothing is started.
    Only usable in a binary that links ProcessStartCounter.cpp and exports its symbols, so that
    a loaded plug-in's calls land there too. */
class ScopedProcessStartCount
{
public:
    ScopedProcessStartCount() noexcept;

    long count() const noexcept;

    ScopedProcessStartCount (const ScopedProcessStartCount&) = delete;
    ScopedProcessStartCount& operator= (const ScopedProcessStartCount&) = delete;

private:
    long startsAtStart;
};
} // namespace kelm::test

#pragma once

namespace kelm::test
{
/** Counts the heap allocations (operator new and the malloc family) that the calling thread
    makes while an instance lives. Only usable in a binary that links AllocationCounter.cpp,
    which replaces the global allocation functions. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    long count() const;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    long countAtStart;
};
} // namespace kelm::test

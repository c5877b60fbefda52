#pragma once

#include "ScopedEventCount.h"

namespace kelm::test
{
/** Counts the heap allocations (operator new and the malloc family) that the calling thread
    makes while an instance lives. Only usable in a binary that links AllocationCounter.cpp,
    which replaces the global allocation functions. */
class ScopedAllocationCount : public ScopedEventCount
{
public:
    ScopedAllocationCount();
};
} // namespace kelm::test

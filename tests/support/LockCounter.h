#pragma once

#include "ScopedEventCount.h"

namespace kelm::test
{
/** Counts the blocking synchronisation calls (mutexes, read-write locks, condition variables,
    semaphores) that the calling thread makes while an instance lives. Only usable in a binary
    that links LockCounter.cpp, which interposes those POSIX functions. */
class ScopedLockCount : public ScopedEventCount
{
public:
    ScopedLockCount();
};
} // namespace kelm::test

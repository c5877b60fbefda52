#pragma once

#include "Platform.h"

#include <mutex>
#include <vector>

#include <sys/ucontext.h>

namespace kelm::core::platform
{
/** Parks other threads of the process inside a signal handler so their registers and stack
    stay still while they are examined, and lets them go again when it is destroyed.

    A thread that does not answer within a short time (signal blocked, stopped by a debugger)
    is skipped. The handler is installed only while a stopper exists. A parked thread leaves
    by itself after a few seconds, so a stuck caller can never hold the process still for
    long. Nothing here allocates while threads are parked: the slots live in one table that
    is made once and kept for the process. */
class ThreadStopper
{
public:
    struct StoppedThread
    {
        ThreadId id;
        const ucontext_t* context;     // interrupted registers
        const _libc_fpstate* fpState;  // floating-point and vector registers
        std::uint64_t threadPointer;   // the thread's TLS base (fs)
    };

    /** Reserves room for maxThreads parked threads. */
    explicit ThreadStopper (std::size_t maxThreads);
    ~ThreadStopper();

    /** Parks the thread; returns whether it answered in time. */
    bool stop (ThreadId thread);

    const std::vector<StoppedThread>& stoppedThreads() const { return stopped; }

    ThreadStopper (const ThreadStopper&) = delete;
    ThreadStopper& operator= (const ThreadStopper&) = delete;

    /** One request to one thread, shared with the signal handler. */
    struct Slot;

private:
    std::unique_lock<std::mutex> exclusive;
    const bool handlerInstalled;
    std::vector<StoppedThread> stopped;
    std::vector<Slot*> usedSlots;
};
} // namespace kelm::core::platform

/*
 * Replaces the POSIX mutex, read-write lock, condition wait and semaphore wait functions. Each
 * replacement first adds one to the calling thread's tally, then calls the next definition the
 * dynamic linker finds. Each real function pointer is looked up on first use and kept in a
 * namespace-scope pointer. ScopedLockCount hands the thread's tally to ScopedEventCount.
 */
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace
{
// Per thread: processors run a watchdog thread beside the one being measured.
thread_local kelm::test::ThreadTally locks;

void noteLock() noexcept { locks.note(); }

// The real function behind an interposed one. Looked up without a function-local static,
// whose guard could itself take a lock.
template <typename Function>
Function real (Function& cached, const char* name) noexcept
{
    // RTLD_NEXT skips this definition, so the pointer reaches the library's function rather than
    // looping back here.
    if (cached == nullptr)
        cached = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    return cached;
}

int (*realMutexLock) (pthread_mutex_t*) = nullptr;
int (*realMutexTrylock) (pthread_mutex_t*) = nullptr;
int (*realRwlockRdlock) (pthread_rwlock_t*) = nullptr;
int (*realRwlockWrlock) (pthread_rwlock_t*) = nullptr;
int (*realCondWait) (pthread_cond_t*, pthread_mutex_t*) = nullptr;
int (*realCondTimedwait) (pthread_cond_t*, pthread_mutex_t*, const timespec*) = nullptr;
int (*realSemWait) (sem_t*) = nullptr;
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        // A trylock counts even when it fails, so every attempt is counted, not every lock
        // actually held.
        return real (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
    {
        noteLock();
        return real (realMutexTrylock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return real (realRwlockRdlock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
    {
        noteLock();
        return real (realRwlockWrlock, "pthread_rwlock_wrlock") (lock);
    }

    int pthread_cond_wait (pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        noteLock();
        return real (realCondWait, "pthread_cond_wait") (condition, mutex);
    }

    int pthread_cond_timedwait (pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* deadline)
    {
        noteLock();
        return real (realCondTimedwait, "pthread_cond_timedwait") (condition, mutex, deadline);
    }

    int sem_wait (sem_t* semaphore)
    {
        noteLock();
        return real (realSemWait, "sem_wait") (semaphore);
    }
}

namespace kelm::test
{
// Binds the count to the tally of the thread that constructs it.
ScopedLockCount::ScopedLockCount() : ScopedEventCount (locks) {}
} // namespace kelm::test

/*
 * Defines fork, vfork, three exec variants, both spawn functions and system. Each call adds one to
 * a process-wide atomic counter and fails without starting anything. ScopedProcessStartCount
 * remembers the counter when it is constructed and reports the rise since then.
 */
#include "ProcessStartCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <unistd.h>

namespace
{
// Process-wide: a plug-in may start a process from any of its threads.
std::atomic<long> processStarts { 0 };

int refuse (int error) noexcept
{
    processStarts.fetch_add (1);
    // The fork and exec forms report failure as -1 with errno set.
    errno = error;
    return -1;
}
} // namespace

extern "C"
{
    pid_t fork() noexcept { return refuse (EAGAIN); }
    pid_t vfork() noexcept { return refuse (EAGAIN); }
    int execve (const char*, char* const[], char* const[]) noexcept { return refuse (EACCES); }
    int execv (const char*, char* const[]) noexcept { return refuse (EACCES); }
    int execvp (const char*, char* const[]) noexcept { return refuse (EACCES); }

    int posix_spawn (pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                     char* const[], char* const[])
    {
        processStarts.fetch_add (1);
        // The spawn functions return the error number itself, as POSIX specifies, and leave errno
        // alone.
        return EAGAIN;
    }

    int posix_spawnp (pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                      char* const[], char* const[])
    {
        processStarts.fetch_add (1);
        return EAGAIN;
    }

    int system (const char*) { return refuse (EAGAIN); }
}

namespace kelm::test
{
ScopedProcessStartCount::ScopedProcessStartCount() noexcept : startsAtStart (processStarts.load()) {}

long ScopedProcessStartCount::count() const noexcept { return processStarts.load() - startsAtStart; }
} // namespace kelm::test

#include "Platform.h"

#include "Demangle.h"
#include "ElfCoreWriter.h"
#include "ThreadStopper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <ucontext.h>
#include <sys/stat.h>
#include <unistd.h>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

namespace kelm::core::platform
{
namespace
{
    bool isUsableFolder (const char* path)
    {
        return path != nullptr && path[0] == '/' && std::strlen (path) < 4096;
    }
} // namespace

std::string appDataFolder()
{
    // The XDG base directory rule: $XDG_CONFIG_HOME if it is an absolute path, else ~/.config.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"); isUsableFolder (configHome))
        return configHome;
    if (const auto* home = std::getenv ("HOME"); isUsableFolder (home))
        return std::string (home) + "/.config";
    return {};
}

std::string appDataFolderFromEnvironment() { return appDataFolder(); }

std::FILE* openTextFile (const std::string& path, bool append)
{
    // Not inherited by programs the host starts.
    return std::fopen (path.c_str(), append ? "ae" : "we");
}

bool createFolder (const std::string& path)
{
    mkdir (path.c_str(), 0755);
    struct stat info {};
    return stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

char pathSeparator() { return '/'; }

std::uint64_t tickCountMs()
{
    // The audio thread beats with it every block: the coarse clock reads without asking the
    // hardware, and a watchdog that measures seconds needs no finer ticks.
    timespec now {};
    clock_gettime (CLOCK_MONOTONIC_COARSE, &now);
    return (std::uint64_t) now.tv_sec * 1000 + (std::uint64_t) now.tv_nsec / 1000000;
}

unsigned long processId() { return (unsigned long) getpid(); }

ThreadId currentThreadId() { return (ThreadId) gettid(); }

LocalTime localTime()
{
    timespec now {};
    clock_gettime (CLOCK_REALTIME, &now);
    tm parts {};
    localtime_r (&now.tv_sec, &parts);
    return { parts.tm_hour, parts.tm_min, parts.tm_sec, (int) (now.tv_nsec / 1000000) };
}

std::vector<ThreadId> otherThreads()
{
    std::vector<ThreadId> threads;
    auto* tasks = opendir ("/proc/self/task");
    if (tasks == nullptr)
        return threads;

    const auto self = currentThreadId();
    while (const auto* entry = readdir (tasks))
    {
        char* end = nullptr;
        const auto id = std::strtoul (entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && id != self)
            threads.push_back (id);
    }
    closedir (tasks);

    // The main thread first: debuggers open a dump at its first thread.
    std::sort (threads.begin(), threads.end());
    return threads;
}

std::vector<std::uint64_t> captureStack (ThreadId thread, int maxFrames)
{
    std::vector<std::uint64_t> frames;
    frames.reserve ((std::size_t) maxFrames);

    ThreadStopper stopper (1);
    if (! stopper.stop (thread))
        return frames;

    // Unwound here while the thread stays parked, so its stack cannot change underneath.
    auto context = *stopper.stoppedThreads().front().context;
    unw_cursor_t cursor;
    if (unw_init_local2 (&cursor, &context, UNW_INIT_SIGNAL_FRAME) != 0)
        return frames;

    do
    {
        unw_word_t pc = 0;
        if (unw_get_reg (&cursor, UNW_REG_IP, &pc) != 0 || pc == 0)
            break;
        frames.push_back (pc);
    } while ((int) frames.size() < maxFrames && unw_step (&cursor) > 0);

    return frames;
}

FrameSymbol symbolise (std::uint64_t address, bool isReturnAddress)
{
    FrameSymbol result;
    const auto lookup = address - (isReturnAddress ? 1 : 0);
    Dl_info info {};
    void* symbolEntry = nullptr;
    if (dladdr1 (reinterpret_cast<void*> (lookup), &info, &symbolEntry, RTLD_DL_SYMENT) == 0)
        return result;
    const auto* symbol = static_cast<const ElfW (Sym)*> (symbolEntry);

    if (info.dli_fname != nullptr && info.dli_fname[0] != '\0')
    {
        const auto* slash = std::strrchr (info.dli_fname, '/');
        result.module = slash != nullptr ? slash + 1 : info.dli_fname;
        result.moduleBase = reinterpret_cast<std::uint64_t> (info.dli_fbase);
    }

    // Only exported symbols are visible here; the nearest one before a hidden function does not
    // contain the address, and naming it would mislead.
    const auto start = reinterpret_cast<std::uint64_t> (info.dli_saddr);
    if (info.dli_sname != nullptr && symbol != nullptr && start <= lookup
        && (symbol->st_size == 0 || lookup < start + symbol->st_size))
    {
        result.symbol = demangle (info.dli_sname);
        result.offset = address - start;
    }
    return result;
}

bool writeProcessDump (const std::string& path)
{
    const auto threads = otherThreads();
    ElfCoreWriter writer (path, threads.size() + 1);
    std::vector<ThreadStopper::StoppedThread> dumped;
    dumped.reserve (threads.size() + 1); // no allocation once threads are stopped

    ThreadStopper stopper (threads.size());
    for (const auto thread : threads)
        stopper.stop (thread);
    dumped.assign (stopper.stoppedThreads().begin(), stopper.stoppedThreads().end());

    // The writing thread belongs in the dump too; the frames above this one stay put while the
    // writer runs below them.
    ucontext_t self {};
    getcontext (&self);
    dumped.push_back ({ currentThreadId(), &self, self.uc_mcontext.fpregs, (std::uint64_t) pthread_self() });
    return writer.write (dumped);
}
} // namespace kelm::core::platform

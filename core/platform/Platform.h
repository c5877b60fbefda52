#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

/** What the diagnostics need from the operating system. One implementation per platform;
    nothing here depends on JUCE, so the diagnostics stay usable (and testable) on their own. */
namespace kelm::core::platform
{
using ThreadId = unsigned long;

/** The per-user application-data folder as the system's shell names it, for the user's files
    (presets, window size); empty when there is none. */
std::string appDataFolder();

/** The same folder as the environment names it, for the diagnostic log and dumps, which must not
    depend on the shell; empty when there is no usable one. */
std::string appDataFolderFromEnvironment();

/** Opens a text file for appending or for writing anew; null on failure. Lines end as the
    system's own text files do. */
std::FILE* openTextFile (const std::string& path, bool append);

/** Creates one folder level; an existing folder is fine. Returns whether the folder exists. */
bool createFolder (const std::string& path);

char pathSeparator();

/** Milliseconds since an arbitrary fixed point; never goes backwards. */
std::uint64_t tickCountMs();

unsigned long processId();
ThreadId currentThreadId();

struct LocalTime
{
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime localTime();

/** Every thread of this process except the calling one. */
std::vector<ThreadId> otherThreads();

/** Program counters of a thread's stack, innermost first, taken while the thread is briefly
    stopped. Empty when the thread could not be stopped in time (it is skipped, never
    waited on). */
std::vector<std::uint64_t> captureStack (ThreadId thread, int maxFrames);

struct FrameSymbol
{
    std::string module = "?";
    /** Where the module is loaded; with it, a report's address can be looked up later in the
        module's debug file on another machine. Absent when no module holds the address. */
    std::optional<std::uint64_t> moduleBase;
    std::optional<std::string> symbol;
    std::uint64_t offset = 0;
};

/** Module file name and load address, demangled symbol and offset of a code address.
    isReturnAddress marks addresses after a call, which are looked up one byte earlier so a
    call at the very end of a function is attributed to it. */
FrameSymbol symbolise (std::uint64_t address, bool isReturnAddress);

/** Writes a dump of all other threads of the process that a debugger opens. */
bool writeProcessDump (const std::string& path);
} // namespace kelm::core::platform

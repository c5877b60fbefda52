#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelm::core
{
/** The process-wide diagnostic log and the freeze watchdog.

    One log file per host process, named after the first processor created in it, so a
    support request can be answered from what the plug-in saw: instances, preparation, editors,
    and every UI freeze with a stack listing of each thread and a dump file next to the log.
    The audio thread only ever stores its heartbeat; it never logs and never waits here. */
class DiagnosticLogger
{
public:
    /** How often the watchdog looks, when the UI counts as frozen and how far apart reports of
        one long freeze are. Tests shorten them. */
    struct WatchdogTiming
    {
        std::uint64_t pollMs = 1000;
        std::uint64_t staleAfterMs = 5000;
        std::uint64_t reportSpacingMs = 30000;
    };

    /** Created on first use, never destroyed: processors of several instances share it. */
    static DiagnosticLogger& instance();

    /** Writes one line; messages longer than 511 characters are cut. Never from the audio thread. */
    void log (const char* format, ...) __attribute__ ((format (printf, 2, 3)));

    /** The first processor of the process names and opens the log; later calls change nothing. */
    void nameLogAfter (const std::string& processorName);

    /** Counts a processor in or out; the first one starts the watchdog, the last one stops it. */
    void processorCreated();
    void processorDestroyed();

    /** Audio thread, every block: a single 64-bit store. */
    void beatAudio() noexcept { audioHeartbeat.store (platform::tickCountMs(), std::memory_order_relaxed); }

    /** Message thread: an editor proves the UI is alive while it is open. */
    void editorOpened();
    void editorClosed();
    void beatUi() noexcept { uiHeartbeat.store (platform::tickCountMs(), std::memory_order_relaxed); }

    /** Takes effect the next time the watchdog starts. */
    void setWatchdogTiming (const WatchdogTiming& timing);

    // The heartbeat record: tick counts of the last beats (0 = never) and the live counts.
    std::atomic<std::uint64_t> uiHeartbeat { 0 };
    std::atomic<std::uint64_t> audioHeartbeat { 0 };
    std::atomic<int> openEditorCount { 0 };
    std::atomic<int> liveProcessorCount { 0 };

private:
    /** A manual-reset event: stays signalled until reset. */
    class StopEvent
    {
    public:
        void signal();
        void reset();
        /** True when signalled within the time, false on time-out. */
        bool waitFor (std::uint64_t milliseconds);

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool signalled = false;
    };

    DiagnosticLogger() = default;

    void openLogFile();
    void writeLine (const char* text);
    void writeLines (const std::vector<std::string>& lines);
    void startWatchdog();
    void runWatchdog (WatchdogTiming timing);
    void reportFreeze (std::uint64_t now);
    void dumpThreadStack (platform::ThreadId thread, const std::vector<std::uint64_t>& frames);
    void writeMinidump();

    std::mutex lock;
    std::FILE* file = nullptr;
    std::string productName;
    std::string logFilePath;
    std::string diagFolder;

    std::mutex watchdogLock;
    std::thread watchdogThread;
    StopEvent stopEvent;
    WatchdogTiming watchdogTiming;

    DiagnosticLogger (const DiagnosticLogger&) = delete;
    DiagnosticLogger& operator= (const DiagnosticLogger&) = delete;
};
} // namespace kelm::core

#pragma once

#include "platform/Platform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelm::core
{
/** The process-wide freeze watchdog: a thread that runs from the first processor to the last
    and, while an editor is open, reports every UI freeze to the DiagnosticLog with a stack
    listing of each thread and a dump file next to the log. The audio thread only ever stores
    its heartbeat; it never logs and never waits here. */
class FreezeWatchdog
{
public:
    /** How often the watchdog looks, when the UI counts as frozen and how far apart reports of
        one long freeze are. Tests shorten them. */
    struct Timing
    {
        std::uint64_t pollMs = 1000;
        std::uint64_t staleAfterMs = 5000;
        std::uint64_t reportSpacingMs = 30000;
    };

    /** Created on first use, never destroyed: processors of several instances share it. */
    static FreezeWatchdog& instance();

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
    void setTiming (const Timing& timing);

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

    FreezeWatchdog() = default;

    void start();
    void run (Timing timing);
    void reportFreeze (std::uint64_t now);
    static void dumpThreadStack (platform::ThreadId thread, const std::vector<std::uint64_t>& frames);
    /** One stack frame of a report: module, symbol where known, and where in its module. */
    static std::string frameLine (const platform::FrameSymbol& frame, std::uint64_t address);
    static void writeMinidump();

    std::mutex lock;
    std::thread thread;
    StopEvent stopEvent;
    Timing timing;

    FreezeWatchdog (const FreezeWatchdog&) = delete;
    FreezeWatchdog& operator= (const FreezeWatchdog&) = delete;
};
} // namespace kelm::core

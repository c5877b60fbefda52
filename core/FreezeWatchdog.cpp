#include "FreezeWatchdog.h"

#include "DiagnosticLog.h"

#include <string>

namespace kelm::core
{
namespace
{
    constexpr int maxStackFrames = 40;

    std::uint64_t ageMs (std::uint64_t now, std::uint64_t beat)
    {
        // A beat stored after `now` was read is fresh, not 2^64 ms old.
        return beat < now ? now - beat : 0;
    }
} // namespace

FreezeWatchdog& FreezeWatchdog::instance()
{
    // Never destroyed, like the log it writes to.
    static auto* const watchdog = new FreezeWatchdog();
    return *watchdog;
}

void FreezeWatchdog::editorOpened()
{
    DiagnosticLog::instance().log ("editor OPEN  (now %d)", ++openEditorCount);
    beatUi();
}

void FreezeWatchdog::editorClosed() { DiagnosticLog::instance().log ("editor CLOSE (now %d)", --openEditorCount); }

void FreezeWatchdog::setTiming (const Timing& newTiming)
{
    const std::lock_guard guard (lock);
    timing = newTiming;
}

void FreezeWatchdog::processorCreated()
{
    ++liveProcessorCount;
    const std::lock_guard guard (lock);
    if (thread.joinable())
        return;

    try
    {
        start();
    }
    catch (...)
    {
        // The failing processor is never destroyed, so it must not stay counted: the count has
        // to reach zero for the watchdog to stop before the module is unloaded.
        --liveProcessorCount;
        throw;
    }
}

void FreezeWatchdog::processorDestroyed()
{
    if (--liveProcessorCount != 0)
        return;

    // A processor created meanwhile keeps the watchdog; the count is checked again under the lock.
    const std::lock_guard guard (lock);
    if (liveProcessorCount == 0 && thread.joinable())
    {
        stopEvent.signal();
        thread.join();
    }
}

void FreezeWatchdog::start()
{
    stopEvent.reset();
    thread = std::thread ([this, runTiming = timing] { run (runTiming); });
}

void FreezeWatchdog::run (Timing runTiming)
{
    auto& diagnosticLog = DiagnosticLog::instance();
    diagnosticLog.log ("watchdog started");
    std::uint64_t lastReport = 0;

    while (! stopEvent.waitFor (runTiming.pollMs))
    {
        const auto now = platform::tickCountMs();
        if (openEditorCount.load() > 0 && uiHeartbeat.load() != 0
            && ageMs (now, uiHeartbeat.load()) > runTiming.staleAfterMs && now - lastReport > runTiming.reportSpacingMs)
        {
            reportFreeze (now);
            lastReport = now;
        }
    }

    diagnosticLog.log ("watchdog stopped");
}

void FreezeWatchdog::reportFreeze (std::uint64_t now)
{
    auto& diagnosticLog = DiagnosticLog::instance();
    diagnosticLog.log ("!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)",
                       (unsigned long long) ageMs (now, uiHeartbeat.load()),
                       (unsigned long long) ageMs (now, audioHeartbeat.load()), openEditorCount.load());

    // Each thread is stopped only while its stack is taken; listing and logging happen after.
    for (const auto other : platform::otherThreads())
        if (const auto frames = platform::captureStack (other, maxStackFrames); ! frames.empty())
            dumpThreadStack (other, frames);

    writeMinidump();
    diagnosticLog.log ("!!! Freeze-Daten geschrieben");
}

std::string FreezeWatchdog::frameLine (const platform::FrameSymbol& frame, std::uint64_t address)
{
    // The offset into the module outlives the process: a report from any machine can be looked
    // up later in that build's debug file, also where the module ships without symbols.
    const auto inModule = frame.moduleBase ? DiagnosticLog::format ("  at %s+0x%llx", frame.module.c_str(),
                                                                    (unsigned long long) (address - *frame.moduleBase))
                                           : std::string();
    // A long template name is cut short, so the module offset after it always fits the line.
    return frame.symbol ? DiagnosticLog::format ("    %-24s %.300s +0x%llx%s (0x%llx)", frame.module.c_str(),
                                                 frame.symbol->c_str(), (unsigned long long) frame.offset,
                                                 inModule.c_str(), (unsigned long long) address)
                        : DiagnosticLog::format ("    %-24s 0x%llx%s", frame.module.c_str(), (unsigned long long) address,
                                                 inModule.c_str());
}

void FreezeWatchdog::dumpThreadStack (platform::ThreadId stackThread, const std::vector<std::uint64_t>& frames)
{
    std::vector<std::string> lines { DiagnosticLog::format ("--- Stack Thread %lu ---", stackThread) };
    for (std::size_t i = 0; i < frames.size(); ++i)
        // Every frame but the interrupted one is a return address.
        lines.push_back (frameLine (platform::symbolise (frames[i], i > 0), frames[i]));
    // One lock for the whole listing, so no other line lands inside it.
    DiagnosticLog::instance().writeLines (lines);
}

void FreezeWatchdog::writeMinidump()
{
    auto& diagnosticLog = DiagnosticLog::instance();
    const auto folder = diagnosticLog.getFolder();
    if (folder.empty())
        return;

    const auto path = folder + platform::pathSeparator() + "freeze-" + diagnosticLog.getProductName() + "-"
                      + std::to_string (platform::processId()) + "-" + std::to_string (platform::tickCountMs())
                      + ".dmp";
    if (platform::writeProcessDump (path))
        diagnosticLog.log ("Minidump: %s", path.c_str());
}

void FreezeWatchdog::StopEvent::signal()
{
    const std::lock_guard guard (mutex);
    signalled = true;
    changed.notify_all();
}

void FreezeWatchdog::StopEvent::reset()
{
    const std::lock_guard guard (mutex);
    signalled = false;
}

bool FreezeWatchdog::StopEvent::waitFor (std::uint64_t milliseconds)
{
    std::unique_lock guard (mutex);
    return changed.wait_for (guard, std::chrono::milliseconds (milliseconds), [this] { return signalled; });
}
} // namespace kelm::core

#include "DiagnosticLogger.h"

#include "ProductInfo.h"

#include <cstdarg>

namespace kelm::core
{
namespace
{
    constexpr std::size_t lineBufferSize = 512;
    constexpr long maxLogBytes = 8 * 1024 * 1024;
    constexpr int maxStackFrames = 40;

    // Cut, never rejected: at most 511 characters survive.
    std::string formatLine (const char* pattern, va_list arguments)
    {
        char buffer[lineBufferSize];
        std::vsnprintf (buffer, sizeof (buffer), pattern, arguments);
        return buffer;
    }

    std::string format (const char* pattern, ...) __attribute__ ((format (printf, 1, 2)));

    std::string format (const char* pattern, ...)
    {
        va_list arguments;
        va_start (arguments, pattern);
        auto line = formatLine (pattern, arguments);
        va_end (arguments);
        return line;
    }

    std::uint64_t ageMs (std::uint64_t now, std::uint64_t beat)
    {
        // A beat stored after `now` was read is fresh, not 2^64 ms old.
        return beat < now ? now - beat : 0;
    }
} // namespace

DiagnosticLogger& DiagnosticLogger::instance()
{
    // Never destroyed: the watchdog and late host threads may still log during static teardown.
    static auto* const logger = new DiagnosticLogger();
    return *logger;
}

void DiagnosticLogger::log (const char* pattern, ...)
{
    // Formatted before the lock is taken, so other threads wait only for the write.
    va_list arguments;
    va_start (arguments, pattern);
    const auto line = formatLine (pattern, arguments);
    va_end (arguments);

    const std::lock_guard guard (lock);
    writeLine (line.c_str());
}

void DiagnosticLogger::nameLogAfter (const std::string& processorName)
{
    const std::lock_guard guard (lock);
    if (! productName.empty())
        return;
    productName = processorName;
    openLogFile();
}

void DiagnosticLogger::openLogFile()
{
    const auto appData = platform::appDataFolderFromEnvironment();
    if (appData.empty())
        return;

    const auto separator = platform::pathSeparator();
    const auto vendorFolder = appData + separator + kelm::product::vendor;
    const auto folder = vendorFolder + separator + "diag";
    platform::createFolder (appData);
    platform::createFolder (vendorFolder);
    platform::createFolder (folder);

    logFilePath = folder + separator + productName + "-" + std::to_string (platform::processId()) + ".log";
    diagFolder = folder;
    file = platform::openTextFile (logFilePath, true);
    writeLine ("=== session start ===");
}

void DiagnosticLogger::writeLine (const char* text)
{
    if (file == nullptr)
        return;

    const auto time = platform::localTime();
    std::fprintf (file, "%02d:%02d:%02d.%03d [t%5lu] %s\n", time.hour, time.minute, time.second, time.millisecond,
                  platform::currentThreadId(), text);
    std::fflush (file);

    // Emptied rather than rotated: the newest lines are what a support request needs.
    if (std::ftell (file) > maxLogBytes)
    {
        std::fclose (file);
        file = platform::openTextFile (logFilePath, false);
    }
}

void DiagnosticLogger::writeLines (const std::vector<std::string>& lines)
{
    const std::lock_guard guard (lock);
    for (const auto& line : lines)
        writeLine (line.c_str());
}

void DiagnosticLogger::editorOpened()
{
    log ("editor OPEN  (now %d)", ++openEditorCount);
    beatUi();
}

void DiagnosticLogger::editorClosed() { log ("editor CLOSE (now %d)", --openEditorCount); }

void DiagnosticLogger::setWatchdogTiming (const WatchdogTiming& timing)
{
    const std::lock_guard guard (watchdogLock);
    watchdogTiming = timing;
}

void DiagnosticLogger::processorCreated()
{
    ++liveProcessorCount;
    const std::lock_guard guard (watchdogLock);
    if (watchdogThread.joinable())
        return;

    try
    {
        startWatchdog();
    }
    catch (...)
    {
        // The failing processor is never destroyed, so it must not stay counted: the count has
        // to reach zero for the watchdog to stop before the module is unloaded.
        --liveProcessorCount;
        throw;
    }
}

void DiagnosticLogger::processorDestroyed()
{
    if (--liveProcessorCount != 0)
        return;

    // A processor created meanwhile keeps the watchdog; the count is checked again under the lock.
    const std::lock_guard guard (watchdogLock);
    if (liveProcessorCount == 0 && watchdogThread.joinable())
    {
        stopEvent.signal();
        watchdogThread.join();
    }
}

void DiagnosticLogger::startWatchdog()
{
    stopEvent.reset();
    watchdogThread = std::thread ([this, timing = watchdogTiming] { runWatchdog (timing); });
}

void DiagnosticLogger::runWatchdog (WatchdogTiming timing)
{
    log ("watchdog started");
    std::uint64_t lastReport = 0;

    while (! stopEvent.waitFor (timing.pollMs))
    {
        const auto now = platform::tickCountMs();
        if (openEditorCount.load() > 0 && uiHeartbeat.load() != 0
            && ageMs (now, uiHeartbeat.load()) > timing.staleAfterMs && now - lastReport > timing.reportSpacingMs)
        {
            reportFreeze (now);
            lastReport = now;
        }
    }

    log ("watchdog stopped");
}

void DiagnosticLogger::reportFreeze (std::uint64_t now)
{
    log ("!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)",
         (unsigned long long) ageMs (now, uiHeartbeat.load()), (unsigned long long) ageMs (now, audioHeartbeat.load()),
         openEditorCount.load());

    // Each thread is stopped only while its stack is taken; listing and logging happen after.
    for (const auto thread : platform::otherThreads())
        if (const auto frames = platform::captureStack (thread, maxStackFrames); ! frames.empty())
            dumpThreadStack (thread, frames);

    writeMinidump();
    log ("!!! Freeze-Daten geschrieben");
}

void DiagnosticLogger::dumpThreadStack (platform::ThreadId thread, const std::vector<std::uint64_t>& frames)
{
    std::vector<std::string> lines { format ("--- Stack Thread %lu ---", thread) };
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        // Every frame but the interrupted one is a return address.
        const auto frame = platform::symbolise (frames[i], i > 0);
        lines.push_back (frame.symbol ? format ("    %-24s %s +0x%llx", frame.module.c_str(), frame.symbol->c_str(),
                                                (unsigned long long) frame.offset)
                                      : format ("    %-24s 0x%llx", frame.module.c_str(), (unsigned long long) frames[i]));
    }
    // One lock for the whole listing, so no other line lands inside it.
    writeLines (lines);
}

void DiagnosticLogger::writeMinidump()
{
    if (diagFolder.empty())
        return;

    const auto path = diagFolder + platform::pathSeparator() + "freeze-" + productName + "-"
                      + std::to_string (platform::processId()) + "-" + std::to_string (platform::tickCountMs())
                      + ".dmp";
    if (platform::writeProcessDump (path))
        log ("Minidump: %s", path.c_str());
}

void DiagnosticLogger::StopEvent::signal()
{
    const std::lock_guard guard (mutex);
    signalled = true;
    changed.notify_all();
}

void DiagnosticLogger::StopEvent::reset()
{
    const std::lock_guard guard (mutex);
    signalled = false;
}

bool DiagnosticLogger::StopEvent::waitFor (std::uint64_t milliseconds)
{
    std::unique_lock guard (mutex);
    return changed.wait_for (guard, std::chrono::milliseconds (milliseconds), [this] { return signalled; });
}
} // namespace kelm::core

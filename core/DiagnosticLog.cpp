/*
 * Keeps one process-wide log. The first nameLogAfter call with a non-empty name opens a file named
 * after the product and process id in a "diag" folder under the app data folder. log formats
 * outside the mutex and writes under it. writeLine stamps each line with time and thread id,
 * flushes it and empties the file past 8 MiB. Until a file opens, or when no app data folder is
 * known, lines are dropped.
 */
#include "DiagnosticLog.h"

#include "ProductInfo.h"
#include "platform/Platform.h"

namespace kelm::core
{
namespace
{
    constexpr std::size_t lineBufferSize = 512;
    constexpr long maxLogBytes = 8 * 1024 * 1024;
} // namespace

DiagnosticLog& DiagnosticLog::instance()
{
    // Never destroyed: the watchdog and late host threads may still log during static teardown.
    static auto* const diagnosticLog = new DiagnosticLog();
    return *diagnosticLog;
}

// Cut, never rejected: at most 511 characters survive.
std::string DiagnosticLog::formatLine (const char* pattern, va_list arguments)
{
    char buffer[lineBufferSize];
    std::vsnprintf (buffer, sizeof (buffer), pattern, arguments);
    return buffer;
}

// Lets callers build lines ahead of time for writeLines, which makes them follow the same
// 511-character cut as log.
std::string DiagnosticLog::format (const char* pattern, ...)
{
    va_list arguments;
    va_start (arguments, pattern);
    auto line = formatLine (pattern, arguments);
    va_end (arguments);
    return line;
}

void DiagnosticLog::log (const char* pattern, ...)
{
    // Formatted before the lock is taken, so other threads wait only for the write.
    va_list arguments;
    va_start (arguments, pattern);
    const auto line = formatLine (pattern, arguments);
    va_end (arguments);

    const std::lock_guard guard (lock);
    writeLine (line.c_str());
}

// Holding the lock across the whole vector keeps a multi-line listing contiguous in the file.
void DiagnosticLog::writeLines (const std::vector<std::string>& lines)
{
    const std::lock_guard guard (lock);
    for (const auto& line : lines)
        writeLine (line.c_str());
}

// openLogFile and writeLine expect the caller to hold the lock, which this method takes.
void DiagnosticLog::nameLogAfter (const std::string& processorName)
{
    const std::lock_guard guard (lock);
    if (! productName.empty())
        return;
    productName = processorName;
    openLogFile();
}

std::string DiagnosticLog::getProductName() const
{
    const std::lock_guard guard (lock);
    return productName;
}

std::string DiagnosticLog::getFolder() const
{
    const std::lock_guard guard (lock);
    return folder;
}

void DiagnosticLog::openLogFile()
{
    const auto appData = platform::appDataFolderFromEnvironment();
    // With no app data folder, file stays null and folder stays empty, so getFolder reports no
    // log.
    if (appData.empty())
        return;

    const auto separator = platform::pathSeparator();
    const auto vendorFolder = appData + separator + kelm::product::vendor;
    const auto diagFolder = vendorFolder + separator + "diag";
    // Each level is created in turn, parents first, so a missing vendor folder does not stop the
    // diag folder.
    platform::createFolder (appData);
    platform::createFolder (vendorFolder);
    platform::createFolder (diagFolder);

    // For example, product "Delay" in process 4321 gives ".../diag/Delay-4321.log".
    logFilePath = diagFolder + separator + productName + "-" + std::to_string (platform::processId()) + ".log";
    folder = diagFolder;
    file = platform::openTextFile (logFilePath, true);
    writeLine ("=== session start ===");
}

void DiagnosticLog::writeLine (const char* text)
{
    if (file == nullptr)
        return;

    const auto time = platform::localTime();
    // A line reads like "14:03:07.042 [t 1234] text", with the thread id padded to five
    // characters.
    std::fprintf (file, "%02d:%02d:%02d.%03d [t%5lu] %s\n", time.hour, time.minute, time.second, time.millisecond,
                  platform::currentThreadId(), text);
    // Each line is flushed at once, so a freeze or crash does not lose lines already logged.
    std::fflush (file);

    // Emptied rather than rotated: the newest lines are what a support request needs.
    if (std::ftell (file) > maxLogBytes)
    {
        std::fclose (file);
        // Reopening with false is what empties the file. If that open fails, file is null and
        // later lines are dropped.
        file = platform::openTextFile (logFilePath, false);
    }
}
} // namespace kelm::core

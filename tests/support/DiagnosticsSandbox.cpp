/*
 * Gives a test process a private application-data folder by pointing the platform's environment
 * variable at a fresh temporary folder, and reads back the diagnostics log written into it. Each
 * log line is checked against one regular expression (time, right-aligned thread id and message)
 * and parsed into a time in milliseconds since midnight, a thread id and the message text. The
 * folder is removed on destruction unless KELM_KEEP_DIAG_FILES is set.
 */
#include "DiagnosticsSandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace
{
const std::regex& lineFormat()
{
    // Groups 1 to 4 are hours, minutes, seconds and milliseconds, 5 the spaces padding the thread
    // id, 6 its digits, and 7 the message.
    static const std::regex format (R"(^(\d{2}):(\d{2}):(\d{2})\.(\d{3}) \[t( *)(\d+)\] (.*)$)");
    return format;
}
} // namespace

DiagnosticsSandbox::DiagnosticsSandbox()
{
    // Named by process id so that test processes running at once get separate folders; leftovers
    // from an earlier process with the same id are removed first.
    folder = std::filesystem::temp_directory_path() / ("kelm-diag-test-" + std::to_string (processId()));
    std::filesystem::remove_all (folder);
    std::filesystem::create_directories (folder);
    // Must run before the code under test looks up its application-data folder.
    useAppDataFolder (folder);
}

// Read back through the system, not through the code under test.
#ifdef _WIN32
void DiagnosticsSandbox::useAppDataFolder (const std::filesystem::path& path)
{
    SetEnvironmentVariableA ("APPDATA", path.string().c_str());
}

unsigned long DiagnosticsSandbox::processId() { return GetCurrentProcessId(); }
unsigned long DiagnosticsSandbox::currentThreadId() { return GetCurrentThreadId(); }
#else
void DiagnosticsSandbox::useAppDataFolder (const std::filesystem::path& path)
{
    setenv ("XDG_CONFIG_HOME", path.c_str(), 1);
}

unsigned long DiagnosticsSandbox::processId() { return (unsigned long) getpid(); }
// The kernel's thread id, the same number the log writes in its thread column.
unsigned long DiagnosticsSandbox::currentThreadId() { return (unsigned long) gettid(); }
#endif

DiagnosticsSandbox::~DiagnosticsSandbox()
{
    // Set KELM_KEEP_DIAG_FILES to look at a test's log and dumps afterwards.
    if (std::getenv ("KELM_KEEP_DIAG_FILES") != nullptr)
        return;
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

std::filesystem::path DiagnosticsSandbox::logPath (const std::string& product, unsigned long process) const
{
    return diagFolder() / (product + "-" + std::to_string (process) + ".log");
}

std::vector<std::string> DiagnosticsSandbox::rawLines (const std::string& product, unsigned long process) const
{
    std::ifstream stream (logPath (product, process));
    std::vector<std::string> lines;
    for (std::string line; std::getline (stream, line);)
        lines.push_back (line);
    return lines;
}

bool DiagnosticsSandbox::hasLogFormat (const std::string& line)
{
    std::smatch match;
    // The thread column is right-aligned in at least five places.
    if (! std::regex_match (line, match, lineFormat()))
        return false;
    const auto padding = match[5].length(), digits = match[6].length();
    // Thread 42 must appear as "t   42", three spaces plus two digits making five; an id of five
    // or more digits, such as 123456, takes no padding.
    return digits >= 5 ? padding == 0 : padding + digits == 5;
}

std::vector<DiagnosticsSandbox::LogLine> DiagnosticsSandbox::logLines (const std::string& product,
                                                                      unsigned long process) const
{
    std::vector<LogLine> lines;
    for (const auto& raw : rawLines (product, process))
    {
        std::smatch match;
        // A line in the wrong format fails the test but is skipped, so the remaining lines can
        // still be checked.
        EXPECT_TRUE (hasLogFormat (raw) && std::regex_match (raw, match, lineFormat())) << "not a log line: " << raw;
        if (! std::regex_match (raw, match, lineFormat()))
            continue;
        const auto field = [&match] (int index) { return std::stoll (match[index].str()); };
        // For 01:02:03.004 this gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004 ms.
        lines.push_back ({ ((field (1) * 60 + field (2)) * 60 + field (3)) * 1000 + field (4),
                           std::stoul (match[6].str()), match[7].str() });
    }
    return lines;
}

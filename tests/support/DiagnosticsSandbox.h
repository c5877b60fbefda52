#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/** A private application-data folder for one test process, and a reader for the log that the
    diagnostics write into it. The logger is one per process and keeps its file for the life of
    the process, so every test that checks the log runs in a process of its own (ctest runs
    each test case that way). */
class DiagnosticsSandbox
{
public:
    struct LogLine
    {
        std::int64_t timeMs = 0; // milliseconds since midnight
        unsigned long thread = 0;
        std::string message;
    };

    /** Points the application-data folder ($XDG_CONFIG_HOME, %APPDATA% on Windows) at a fresh
        temporary folder. */
    DiagnosticsSandbox();
    ~DiagnosticsSandbox();

    /** Points the application-data folder at the path for the rest of the process. */
    static void useAppDataFolder (const std::filesystem::path& path);

    static unsigned long processId();
    static unsigned long currentThreadId();

    std::filesystem::path root() const { return folder; }
    std::filesystem::path diagFolder() const { return folder / "Kelm Audio" / "diag"; }
    /** The log of a process, this one unless named: a program started by the test writes its own. */
    std::filesystem::path logPath (const std::string& product, unsigned long process = processId()) const;

    std::vector<std::string> rawLines (const std::string& product, unsigned long process = processId()) const;

    /** Every line parsed; a line that does not have the log's format fails the calling test. */
    std::vector<LogLine> logLines (const std::string& product, unsigned long process = processId()) const;

    static bool hasLogFormat (const std::string& line);

private:
    std::filesystem::path folder;
};

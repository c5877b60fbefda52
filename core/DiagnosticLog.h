#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace kelm::core
{
/** The process-wide diagnostic log: one file per host process, named after the first processor
    created in it, so a support request can be answered from what the plug-in saw. Lines carry
    the time and the writing thread. Never written from the audio thread. */
class DiagnosticLog
{
public:
    /** Created on first use, never destroyed: processors of several instances share it. */
    static DiagnosticLog& instance();

    /** Writes one line; messages longer than 511 characters are cut. */
    void log (const char* format, ...) __attribute__ ((format (printf, 2, 3)));

    /** A line formatted as log() formats it, for writeLines. */
    static std::string format (const char* pattern, ...) __attribute__ ((format (printf, 1, 2)));

    /** Writes the lines in a row, with no other thread's line among them. */
    void writeLines (const std::vector<std::string>& lines);

    /** The first processor of the process names and opens the log; later calls change nothing. */
    void nameLogAfter (const std::string& processorName);

    /** The name the log was opened under; empty before. */
    std::string getProductName() const;

    /** The folder the log file lies in; empty while there is no log file. */
    std::string getFolder() const;

private:
    DiagnosticLog() = default;

    static std::string formatLine (const char* pattern, va_list arguments);

    void openLogFile();
    void writeLine (const char* text);

    mutable std::mutex lock;
    std::FILE* file = nullptr;
    std::string productName;
    std::string logFilePath;
    std::string folder;

    DiagnosticLog (const DiagnosticLog&) = delete;
    DiagnosticLog& operator= (const DiagnosticLog&) = delete;
};
} // namespace kelm::core

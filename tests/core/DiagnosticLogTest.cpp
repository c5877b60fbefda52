/*
 * Tests the process-wide DiagnosticLog singleton, which writes into a sandboxed folder. Only the
 * first nameLogAfter call names the file. Each process appends a session-start line after any
 * earlier content, stamped like every later line with time and thread. Messages are cut at 511
 * characters, and a line that takes the file past 8 MiB empties it.
 */
#include "DiagnosticsSandbox.h"
#include "core/DiagnosticLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

// Each test runs in a process of its own (see DiagnosticsSandbox).
namespace
{
using kelm::core::DiagnosticLog;

TEST (DiagnosticLog, AppendsTimeStampedLinesOfEachWritingThread)
{
    DiagnosticsSandbox sandbox;
    std::filesystem::create_directories (sandbox.diagFolder());
    // A line already in the file shows that the logger appends instead of truncating.
    const std::string earlier = "23:59:59.999 [t    1] from an earlier process with this ID";
    std::ofstream (sandbox.logPath ("KelmDelay")) << earlier << "\n";

    auto& logger = DiagnosticLog::instance();
    logger.nameLogAfter ("KelmDelay");
    // A second name is ignored; the check below confirms no file of that name appears.
    logger.nameLogAfter ("SomethingElse");
    logger.log ("first %d", 1);
    unsigned long otherThread = 0;
    std::thread ([&] {
        otherThread = DiagnosticsSandbox::currentThreadId();
        logger.log ("from %s", "another thread");
    }).join();

    EXPECT_FALSE (std::filesystem::exists (sandbox.logPath ("SomethingElse")));
    const auto raw = sandbox.rawLines ("KelmDelay");
    // The four lines are the earlier line, session start, "first 1" and the other thread's line.
    ASSERT_EQ (raw.size(), 4u);
    EXPECT_EQ (raw[0], earlier);
    for (std::size_t i = 1; i < raw.size(); ++i)
        EXPECT_TRUE (DiagnosticsSandbox::hasLogFormat (raw[i])) << raw[i];

    const auto lines = sandbox.logLines ("KelmDelay");
    EXPECT_EQ (lines[1].message, "=== session start ===");
    EXPECT_EQ (lines[2].message, "first 1");
    EXPECT_EQ (lines[2].thread, DiagnosticsSandbox::currentThreadId());
    EXPECT_EQ (lines[3].message, "from another thread");
    EXPECT_EQ (lines[3].thread, otherThread);
    EXPECT_LE (lines[2].timeMs, lines[3].timeMs);
}

TEST (DiagnosticLog, CutsLongMessagesAt511Characters)
{
    DiagnosticsSandbox sandbox;
    auto& logger = DiagnosticLog::instance();
    logger.nameLogAfter ("KelmDelay");

    const std::string exact (511, 'a');
    logger.log ("%s", exact.c_str());
    // 511 characters plus "bcd" make 514, which are cut back to the same 511.
    logger.log ("%sbcd", exact.c_str());

    const auto lines = sandbox.logLines ("KelmDelay");
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[1].message, exact);
    EXPECT_EQ (lines[2].message, exact);
}

TEST (DiagnosticLog, EmptiesTheFilePastEightMebibytesAndGoesOn)
{
    DiagnosticsSandbox sandbox;
    auto& logger = DiagnosticLog::instance();
    logger.nameLogAfter ("KelmDelay");
    const auto path = sandbox.logPath ("KelmDelay");

    // Every line of this thread has the same stamp length; the start line tells it.
    const auto stampBytes = std::filesystem::file_size (path) - std::string ("=== session start ===\n").size();
    const auto writeLineOf = [&] (std::uintmax_t lineBytes, int number) {
        // The 7 bytes are the five digits, the space and the newline. For example, a 300-byte line
        // with a stamp of S bytes gets 293 − S dots.
        const std::string padding (lineBytes - stampBytes - 7, '.');
        logger.log ("%05d %s", number, padding.c_str());
    };

    // Fill the file to exactly 8 MiB: at the limit it is kept, one byte past it is emptied.
    constexpr std::uintmax_t limit = 8 * 1024 * 1024;
    // Lines of 100 to 400 bytes, well within the 511-character cut.
    constexpr std::uintmax_t lineBytes = 300;
    int number = 0;
    // Ends with between 401 and 700 bytes left, so the next line takes 101 to 400 bytes and leaves
    // exactly 300 for the last one.
    while (limit - std::filesystem::file_size (path) > lineBytes + 400)
        writeLineOf (lineBytes, number++);
    const auto rest = limit - std::filesystem::file_size (path);
    writeLineOf (rest - lineBytes, number++);
    writeLineOf (lineBytes, number++);
    ASSERT_EQ (std::filesystem::file_size (path), limit);

    writeLineOf (lineBytes, number++);
    // The line that crosses the limit is dropped along with the file's content.
    EXPECT_EQ (std::filesystem::file_size (path), 0u);

    logger.log ("%05d after", number);
    const auto lines = sandbox.logLines ("KelmDelay");
    ASSERT_EQ (lines.size(), 1u);
    // By now the number is above 10000, so its five-digit form equals std::to_string.
    EXPECT_EQ (lines[0].message, std::to_string (number) + " after");
}
} // namespace

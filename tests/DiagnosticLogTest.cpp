/*
 * Tests the process-wide DiagnosticLogger against log files in a DiagnosticsSandbox: it appends to
 * an existing file, writes a session marker, tags each line with time and writing thread, caps
 * message length and empties an oversized file. Each test names the singleton's log through
 * nameLogAfter before logging, which is why each needs a process of its own.
 */
#include "DiagnosticsSandbox.h"
#include "core/DiagnosticLogger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <unistd.h>

// Each test runs in a process of its own (see DiagnosticsSandbox).
namespace
{
using kelm::core::DiagnosticLogger;

TEST (DiagnosticLog, AppendsTimeStampedLinesOfEachWritingThread)
{
    DiagnosticsSandbox sandbox;
    std::filesystem::create_directories (sandbox.diagFolder());
    // A line left by another process must survive, which shows the logger appends rather than
    // truncates.
    const std::string earlier = "23:59:59.999 [t    1] from an earlier process with this ID";
    std::ofstream (sandbox.logPath ("KelmDelay")) << earlier << "\n";

    auto& logger = DiagnosticLogger::instance();
    logger.nameLogAfter ("KelmDelay");
    // Only the first name counts: the second call creates no file of its own.
    logger.nameLogAfter ("SomethingElse");
    logger.log ("first %d", 1);
    unsigned long otherThread = 0;
    std::thread ([&] {
        otherThread = gettid();
        logger.log ("from %s", "another thread");
    }).join();

    EXPECT_FALSE (std::filesystem::exists (sandbox.logPath ("SomethingElse")));
    const auto raw = sandbox.rawLines ("KelmDelay");
    // The earlier line, the session marker and the two messages.
    ASSERT_EQ (raw.size(), 4u);
    EXPECT_EQ (raw[0], earlier);
    for (std::size_t i = 1; i < raw.size(); ++i)
        EXPECT_TRUE (DiagnosticsSandbox::hasLogFormat (raw[i])) << raw[i];

    const auto lines = sandbox.logLines ("KelmDelay");
    EXPECT_EQ (lines[1].message, "=== session start ===");
    EXPECT_EQ (lines[2].message, "first 1");
    EXPECT_EQ (lines[2].thread, (unsigned long) gettid());
    EXPECT_EQ (lines[3].message, "from another thread");
    EXPECT_EQ (lines[3].thread, otherThread);
    EXPECT_LE (lines[2].timeMs, lines[3].timeMs);
}

TEST (DiagnosticLog, CutsLongMessagesAt511Characters)
{
    DiagnosticsSandbox sandbox;
    auto& logger = DiagnosticLogger::instance();
    logger.nameLogAfter ("KelmDelay");

    const std::string exact (511, 'a');
    logger.log ("%s", exact.c_str());
    // A 514-character message keeps its first 511 characters, the same text as the exact one; the
    // three lines are the session marker and the two messages.
    logger.log ("%sbcd", exact.c_str());

    const auto lines = sandbox.logLines ("KelmDelay");
    ASSERT_EQ (lines.size(), 3u);
    EXPECT_EQ (lines[1].message, exact);
    EXPECT_EQ (lines[2].message, exact);
}

TEST (DiagnosticLog, EmptiesTheFilePastEightMebibytesAndGoesOn)
{
    DiagnosticsSandbox sandbox;
    auto& logger = DiagnosticLogger::instance();
    logger.nameLogAfter ("KelmDelay");

    const std::string padding (480, '.');
    constexpr int count = 17000; // about 8.5 MiB of lines
    for (int i = 0; i < count; ++i)
        logger.log ("%05d %s", i, padding.c_str());

    const auto lines = sandbox.logLines ("KelmDelay");
    ASSERT_FALSE (lines.empty());
    EXPECT_LT (std::filesystem::file_size (sandbox.logPath ("KelmDelay")), 1024u * 1024u);
    // After the file is emptied no session marker is written again, as the first remaining line
    // starts with a number; consecutive numbers up to 16999 show no line was lost.
    const auto first = std::stoi (lines.front().message.substr (0, 5));
    EXPECT_GT (first, 15000);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ (lines[i].message.substr (0, 5), std::to_string (first + (int) i))
            << "line " << i;
    EXPECT_EQ (std::stoi (lines.back().message.substr (0, 5)), count - 1);
}
} // namespace

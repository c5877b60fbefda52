#include "DiagnosticsSandbox.h"
#include "core/DiagnosticLog.h"
#include "core/FreezeWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#ifdef _WIN32
 #include <cstring>
 #include <fstream>

 #include <windows.h>

 #include <dbghelp.h>
 #include <tlhelp32.h>
#else
 #include <dlfcn.h>
#endif

// Outside the anonymous namespace and never inlined, so the stack listing and gdb can name it.
namespace kelm_test
{
[[gnu::noinline]] void holdUiFrozen (int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    asm volatile ("" ::: "memory"); // keeps the frame: nothing to tail-call away
}
} // namespace kelm_test

// Each test runs in a process of its own (see DiagnosticsSandbox).
namespace
{
using kelm::core::DiagnosticLog;
using kelm::core::FreezeWatchdog;
using Lines = std::vector<DiagnosticsSandbox::LogLine>;
using namespace std::chrono_literals;

constexpr auto product = "KelmDelay";

#ifdef _WIN32
// Wine's debug-help library names a function by its DWARF entry: scope and name, no parameters.
constexpr auto blockedFrame = "kelm_test::holdUiFrozen +0x";
#else
constexpr auto blockedFrame = "kelm_test::holdUiFrozen(int) +0x";
#endif

bool startsWith (const std::string& text, const std::string& prefix) { return text.rfind (prefix, 0) == 0; }

/** Where a frame line says its code lies: the offset into its module and the address. */
struct FramePlace
{
    std::uint64_t moduleOffset = 0;
    std::uint64_t address = 0;
};

std::uint64_t hexAfter (const std::string& line, std::size_t at)
{
    std::uint64_t value = 0;
    std::istringstream (line.substr (at)) >> std::hex >> value;
    return value;
}

/** Read back from "  at MODULE+0xOFFSET", and the address from " (0xADDRESS)" after a symbol
    or from the address column of a frame without one. Empty when the line lacks either. */
std::optional<FramePlace> placeOf (const std::string& line)
{
    const auto at = line.rfind ("  at ");
    const auto plus = line.rfind ("+0x");
    if (at == std::string::npos || plus == std::string::npos || plus < at)
        return std::nullopt;
    const auto bracket = line.find (" (0x", plus);
    const auto column = line.find (" 0x", 4);
    if (bracket == std::string::npos && (column == std::string::npos || column > at))
        return std::nullopt;
    return FramePlace { hexAfter (line, plus + 3),
                        bracket != std::string::npos ? hexAfter (line, bracket + 4) : hexAfter (line, column + 3) };
}

/** Where this test program is loaded, as the report should have found it. */
std::uint64_t baseOfThisProgram()
{
#ifdef _WIN32
    return reinterpret_cast<std::uint64_t> (GetModuleHandleA (nullptr));
#else
    Dl_info info {};
    dladdr (reinterpret_cast<void*> (&kelm_test::holdUiFrozen), &info);
    return reinterpret_cast<std::uint64_t> (info.dli_fbase);
#endif
}

std::size_t countStartingWith (const Lines& lines, const std::string& prefix)
{
    return (std::size_t) std::count_if (lines.begin(), lines.end(),
                                        [&] (const auto& line) { return startsWith (line.message, prefix); });
}

#ifdef _WIN32
std::set<unsigned long> threadsOfThisProcess()
{
    std::set<unsigned long> threads;
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);
    for (auto found = Thread32First (snapshot, &entry); found; found = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            threads.insert (entry.th32ThreadID);
    CloseHandle (snapshot);
    return threads;
}

/** The IDs in a minidump's thread list; empty if the file is not a minidump. */
std::set<unsigned long> threadsInMinidump (const std::filesystem::path& dump)
{
    std::ifstream stream (dump, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    const auto read = [&bytes] (auto& value, std::size_t at) {
        if (at + sizeof (value) <= bytes.size())
            std::memcpy (&value, bytes.data() + at, sizeof (value));
    };

    std::set<unsigned long> threads;
    if (bytes.compare (0, 4, "MDMP") != 0)
        return threads;
    MINIDUMP_HEADER header {};
    read (header, 0);
    for (ULONG32 index = 0; index < header.NumberOfStreams; ++index)
    {
        MINIDUMP_DIRECTORY directory {};
        read (directory, header.StreamDirectoryRva + index * sizeof (directory));
        if (directory.StreamType != ThreadListStream)
            continue;
        ULONG32 count = 0;
        read (count, directory.Location.Rva);
        for (ULONG32 thread = 0; thread < count; ++thread)
        {
            MINIDUMP_THREAD entry {};
            read (entry, directory.Location.Rva + sizeof (count) + thread * sizeof (entry));
            threads.insert (entry.ThreadId);
        }
    }
    return threads;
}
#else
std::set<unsigned long> threadsOfThisProcess()
{
    std::set<unsigned long> threads;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        threads.insert (std::stoul (entry.path().filename().string()));
    return threads;
}

std::string runGdbOn (const std::filesystem::path& dump)
{
    const auto program = std::filesystem::read_symlink ("/proc/self/exe");
    const auto command = "gdb -batch -nx -ex 'thread apply all bt' '" + program.string() + "' '" + dump.string()
                         + "' 2>&1";
    std::string output;
    std::unique_ptr<FILE, int (*) (FILE*)> pipe (popen (command.c_str(), "r"), pclose);
    std::array<char, 4096> chunk {};
    while (pipe != nullptr && std::fgets (chunk.data(), (int) chunk.size(), pipe.get()) != nullptr)
        output += chunk.data();
    return output;
}
#endif

/** A stand-in host: a message thread that beats while an editor is open and then hangs, and
    an audio thread that beats every few milliseconds. */
class FrozenHost
{
public:
    FrozenHost (bool editorOpen, int frozenMs)
    {
        startAudio();
        ui = std::thread ([editorOpen, frozenMs] {
            beforeTheHang (editorOpen);
            kelm_test::holdUiFrozen (frozenMs);
            afterTheHang (editorOpen);
        });
    }

    /** Hangs until thawed() holds, asked every 10 ms, however long that takes on a busy
        machine; a minute at most, so that a broken build fails instead of hanging. */
    FrozenHost (bool editorOpen, std::function<bool()> thawed)
    {
        startAudio();
        ui = std::thread ([editorOpen, thawed = std::move (thawed)] {
            beforeTheHang (editorOpen);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes (1);
            while (! thawed() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for (10ms);
            afterTheHang (editorOpen);
        });
    }

    ~FrozenHost() { finish(); }

    void finish()
    {
        if (ui.joinable())
            ui.join();
        stopAudio = true;
        if (audio.joinable())
            audio.join();
    }

private:
    void startAudio()
    {
        audio = std::thread ([this] {
            while (! stopAudio)
            {
                FreezeWatchdog::instance().beatAudio();
                std::this_thread::sleep_for (5ms);
            }
        });
    }

    static void beforeTheHang (bool editorOpen)
    {
        if (editorOpen)
            FreezeWatchdog::instance().editorOpened();
        FreezeWatchdog::instance().beatUi();
    }

    static void afterTheHang (bool editorOpen)
    {
        FreezeWatchdog::instance().beatUi();
        if (editorOpen)
            FreezeWatchdog::instance().editorClosed();
    }

    std::atomic<bool> stopAudio { false };
    std::thread audio, ui;
};

/** The process as the watchdog sees it: one processor alive while the host runs. */
struct WatchdogFixture : testing::Test
{
    DiagnosticsSandbox sandbox;
    FreezeWatchdog& watchdog = FreezeWatchdog::instance();

    void startProcessor (FreezeWatchdog::Timing timing = {})
    {
        watchdog.setTiming (timing);
        DiagnosticLog::instance().nameLogAfter (product);
        watchdog.processorCreated();
    }
};

TEST_F (WatchdogFixture, RunsFromTheFirstProcessorToTheLast)
{
    startProcessor();
    watchdog.processorCreated();
    watchdog.processorDestroyed();
    EXPECT_EQ (countStartingWith (sandbox.logLines (product), "watchdog stopped"), 0u);

    watchdog.processorDestroyed();
    const auto lines = sandbox.logLines (product);
    EXPECT_EQ (countStartingWith (lines, "watchdog started"), 1u);
    ASSERT_FALSE (lines.empty());
    EXPECT_EQ (lines.back().message, "watchdog stopped");

    // A later processor gets a watchdog of its own.
    watchdog.processorCreated();
    watchdog.processorDestroyed();
    EXPECT_EQ (countStartingWith (sandbox.logLines (product), "watchdog started"), 2u);
}

struct QuietCase
{
    const char* name;
    bool editorOpen;
    int frozenMs;
};

void PrintTo (const QuietCase& quietCase, std::ostream* out) { *out << quietCase.name; }

class QuietFreeze : public WatchdogFixture, public testing::WithParamInterface<QuietCase>
{
};

TEST_P (QuietFreeze, IsNotReported)
{
    startProcessor();
    FrozenHost host (GetParam().editorOpen, GetParam().frozenMs);
    host.finish();
    watchdog.processorDestroyed();

    const auto lines = sandbox.logLines (product);
    EXPECT_EQ (countStartingWith (lines, "!!!"), 0u);
    EXPECT_EQ (countStartingWith (lines, "--- Stack"), 0u);
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (sandbox.diagFolder()), {}), 1) << "a dump was written";
}

INSTANTIATE_TEST_SUITE_P (Freeze, QuietFreeze,
                          testing::Values (QuietCase { "ShortHangWithEditor", true, 4000 },
                                           QuietCase { "LongHangWithoutEditor", false, 8000 }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (WatchdogFixture, LongFreezeIsReportedOnceWithStacksAndADump)
{
#ifdef _WIN32
    // Under Wine the report first reads this program's symbols, which takes seconds more on a
    // busy machine; the listing must still find the thread blocked.
    constexpr int frozenMs = 15000;
#else
    constexpr int frozenMs = 8000;
#endif
    startProcessor();
    std::set<unsigned long> threadsDuringFreeze;
    {
        FrozenHost host (true, frozenMs);
        std::this_thread::sleep_for (2s);
        threadsDuringFreeze = threadsOfThisProcess();
    }
    watchdog.processorDestroyed();

    const auto lines = sandbox.logLines (product);
    EXPECT_EQ (countStartingWith (lines, "editor OPEN  (now 1)"), 1u);
    EXPECT_EQ (countStartingWith (lines, "editor CLOSE (now 0)"), 1u);
    ASSERT_EQ (countStartingWith (lines, "!!! FREEZE DETECTED"), 1u);
    const auto freeze = std::find_if (lines.begin(), lines.end(),
                                      [] (const auto& l) { return startsWith (l.message, "!!! FREEZE"); });
    unsigned long long uiAge = 0, audioAge = 0;
    int editors = 0;
    ASSERT_EQ (std::sscanf (freeze->message.c_str(),
                            "!!! FREEZE DETECTED: UI-Thread seit %llu ms ohne Herzschlag (Audio vor %llu ms, Editoren %d)",
                            &uiAge, &audioAge, &editors),
               3);
    EXPECT_GT (uiAge, 5000u);
    EXPECT_LT (uiAge, 7500u);
    EXPECT_LT (audioAge, 1000u);
    EXPECT_EQ (editors, 1);

    const auto watchdog = std::find_if (lines.begin(), lines.end(),
                                        [] (const auto& l) { return l.message == "watchdog started"; })
                              ->thread;
    std::set<unsigned long> listed;
    std::string uiListing;
    for (auto line = freeze + 1; line != lines.end() && startsWith (line->message, "--- Stack Thread "); )
    {
        const auto thread = std::stoul (line->message.substr (17));
        EXPECT_TRUE (listed.insert (thread).second) << "listed twice: " << thread;
        std::string listing;
        int frames = 0;
        for (++line; line != lines.end() && startsWith (line->message, "    "); ++line, ++frames)
        {
            listing += line->message + "\n";
            // Only a frame outside every module ("?") has no place in one.
            if (! startsWith (line->message, "    ? "))
            {
                EXPECT_TRUE (placeOf (line->message).has_value()) << line->message;
            }
        }
        EXPECT_GE (frames, 1);
        EXPECT_LE (frames, 40);
        if (listing.find (blockedFrame) != std::string::npos)
            uiListing = listing;
    }
    auto expected = threadsDuringFreeze;
    expected.erase (watchdog);
    EXPECT_EQ (listed, expected);
    EXPECT_EQ (listed.count (watchdog), 0u);
    EXPECT_FALSE (uiListing.empty()) << "no listing names the blocked function";

    // The blocked frame's module offset leads back to this program's load address.
    if (const auto blocked = uiListing.find (blockedFrame); blocked != std::string::npos)
    {
        const auto place = placeOf (uiListing.substr (blocked, uiListing.find ('\n', blocked) - blocked));
        ASSERT_TRUE (place.has_value()) << uiListing;
        EXPECT_EQ (place->address - place->moduleOffset, baseOfThisProgram()) << uiListing;
    }

    const auto dumpLine = std::find_if (freeze, lines.end(), [] (const auto& l) { return startsWith (l.message, "Minidump: "); });
    ASSERT_NE (dumpLine, lines.end());
    const std::filesystem::path dump = dumpLine->message.substr (10);
    EXPECT_EQ (dump.parent_path(), sandbox.diagFolder());
    EXPECT_TRUE (startsWith (dump.filename().string(), "freeze-KelmDelay-" + std::to_string (DiagnosticsSandbox::processId()) + "-"));
    EXPECT_EQ (dump.extension(), ".dmp");
    ASSERT_TRUE (std::filesystem::exists (dump));
    EXPECT_EQ ((dumpLine + 1)->message, "!!! Freeze-Daten geschrieben");

#ifdef _WIN32
    // A real minidump, holding every thread the listing showed.
    const auto dumped = threadsInMinidump (dump);
    for (const auto thread : listed)
        EXPECT_EQ (dumped.count (thread), 1u) << "not in the dump: " << thread;
#else
    // The blocked thread's backtrace runs from the C library's sleep, which gdb only names when
    // the dump let it find the loaded libraries, up to the function that blocks.
    const auto backtraces = runGdbOn (dump);
    // gdb writes "in kelm_test::holdUiFrozen(int)" without debug information and
    // "kelm_test::holdUiFrozen (milliseconds=...)" with it.
    const auto blocked = backtraces.find ("kelm_test::holdUiFrozen");
    ASSERT_NE (blocked, std::string::npos) << backtraces;
    const auto threadStart = backtraces.rfind ("\nThread ", blocked);
    ASSERT_NE (threadStart, std::string::npos) << backtraces;
    EXPECT_NE (backtraces.substr (threadStart, blocked - threadStart).find ("nanosleep"), std::string::npos)
        << backtraces;
    EXPECT_EQ (backtraces.find ("warning:"), std::string::npos) << backtraces;
#endif
}

TEST_F (WatchdogFixture, ReportsOfOneLongFreezeKeepTheirSpacing)
{
#ifdef _WIN32
    // Under Wine a report takes seconds (symbols are read from DWARF, the minidump is slow), and
    // the spacing counts from the start of one report to the start of the next.
    constexpr std::int64_t spacing = 6000;
#else
    constexpr std::int64_t spacing = 1500;
#endif
    startProcessor ({ 50, 300, spacing });
    {
        // Frozen until two reports are written, however long they take on a busy machine.
        const auto twoWritten = [this]
        { return countStartingWith (sandbox.logLines (product), "!!! Freeze-Daten geschrieben") >= 2; };
        FrozenHost host (true, twoWritten);
    }
    watchdog.processorDestroyed();

    std::vector<std::int64_t> reports;
    const auto lines = sandbox.logLines (product);
    for (const auto& line : lines)
        if (startsWith (line.message, "!!! FREEZE DETECTED"))
            reports.push_back (line.timeMs);
    EXPECT_EQ (countStartingWith (lines, "!!! Freeze-Daten geschrieben"), reports.size());

    // Two, or a third that began while the host thawed.
    ASSERT_GE (reports.size(), 2u);
    EXPECT_LE (reports.size(), 3u);
    for (std::size_t i = 1; i < reports.size(); ++i)
    {
        EXPECT_GE (reports[i] - reports[i - 1], spacing - 10); // the log clock and the tick count differ slightly
        EXPECT_LT (reports[i] - reports[i - 1], 2 * spacing);
    }
}
} // namespace

/*
 * Checks the diagnostics log that ProcessorBase writes through a shared FreezeWatchdog, inside a
 * DiagnosticsSandbox. Two halving processors are built, prepared and destroyed, and their log
 * lines are compared with the exact expected sequence. The second test turns the app-data folder
 * into a plain file. It then checks that processing still runs, the audio heartbeat is still
 * stored and nothing new appears under the sandbox root. messagesOf drops the watchdog's start
 * line, because its thread can write that line at any point between the others.
 */
#include "DiagnosticsSandbox.h"
#include "core/FreezeWatchdog.h"
#include "core/ProcessorBase.h"

#include <gtest/gtest.h>

#include <fstream>

// Each test runs in a process of its own (see DiagnosticsSandbox).
namespace
{
using kelm::core::FreezeWatchdog;

/** A plug-in of the family that halves its input. */
class HalvingProcessor : public kelm::core::ProcessorBase
{
public:
    // The name and version reach the log as "processor CTOR <name> v<version>", as the first test
    // expects.
    HalvingProcessor (const char* name, const char* version)
        : ProcessorBase ({ name, version, 1, false }, juce::AudioProcessorValueTreeState::ParameterLayout(), {})
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

protected:
    void prepareDsp (double, int) override {}
    // Halving makes processing visible: a sample of 1.0 reads 0.5 after a prepared block.
    void processDsp (juce::AudioBuffer<float>& buffer) override { buffer.applyGain (0.5f); }
};

// An rfind at position 0 is a prefix test, so every message starting with "watchdog started" is
// left out and all others keep their order.
std::vector<std::string> messagesOf (const std::vector<DiagnosticsSandbox::LogLine>& lines)
{
    std::vector<std::string> messages;
    for (const auto& line : lines)
        if (line.message.rfind ("watchdog started", 0) != 0) // written by its own thread, at any point
            messages.push_back (line.message);
    return messages;
}

TEST (ProcessorDiagnostics, InstancesShareOneLogNamedAfterTheFirst)
{
    DiagnosticsSandbox sandbox;
    auto first = std::make_unique<HalvingProcessor> ("First", "1.2.3");
    auto second = std::make_unique<HalvingProcessor> ("Second", "4.5.6");
    // 44100.4 is expected as "sr=44100", so the rate is logged without its fraction. The second
    // instance's block size of 0 is logged as given.
    first->prepareToPlay (44100.4, 256);
    second->prepareToPlay (96000.0, 0);

    first.reset();
    // After the first instance is gone, its DTOR must be the last message. A "watchdog stopped"
    // line here would mean the shared watchdog ended with the first instance instead of the last.
    EXPECT_EQ (messagesOf (sandbox.logLines ("First")).back(), "processor DTOR First") << "the watchdog stopped early";
    second.reset();

    const auto lines = sandbox.logLines ("First");
    const std::vector<std::string> expected { "=== session start ===",      "processor CTOR First v1.2.3",
                                              "processor CTOR Second v4.5.6", "prepareToPlay sr=44100 block=256",
                                              "prepareToPlay sr=96000 block=0", "processor DTOR First",
                                              "processor DTOR Second",      "watchdog stopped" };
    EXPECT_EQ (messagesOf (lines), expected);
    // One start line for two instances: the watchdog is shared, not started per processor.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const auto& l) { return l.message == "watchdog started"; }), 1);
    // Both instances log into the file named after the first, so none exists for "Second".
    EXPECT_FALSE (std::filesystem::exists (sandbox.logPath ("Second")));
}

TEST (ProcessorDiagnostics, AnUnusableFolderWritesNothingAndThePluginWorks)
{
    DiagnosticsSandbox sandbox;
    const auto notAFolder = sandbox.root() / "config-is-a-file";
    // A file at this path means the folder cannot be created there.
    std::ofstream (notAFolder) << "x";
    DiagnosticsSandbox::useAppDataFolder (notAFolder);

    HalvingProcessor processor ("KelmDelay", "0.1.0");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // The audio heartbeat is stored on every block, prepared or not.
    auto& diagnostics = FreezeWatchdog::instance();
    // Reset to zero so that any non-zero value proves the unprepared block stored a heartbeat.
    diagnostics.audioHeartbeat = 0;
    buffer.clear();
    buffer.setSample (1, 10, 1.0f);
    processor.processBlock (buffer, midi);
    EXPECT_NE (diagnostics.audioHeartbeat.load(), 0u);
    // Unprepared, the block leaves the sample at 1.0, so the halving DSP did not run on it.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 1.0f);

    processor.prepareToPlay (48000.0, 64);
    processor.processBlock (buffer, midi);
    // The same buffer after prepareToPlay is halved from 1.0 to 0.5.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 0.5f);

    // Every entry under the sandbox root is counted, recursively; the file created above is
    // expected to be the only one.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator (sandbox.root()))
        ++entries;
    EXPECT_EQ (entries, 1u) << "only the file standing in the folder's place";
}
} // namespace

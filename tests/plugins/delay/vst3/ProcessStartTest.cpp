#include "ProcessStartCounter.h"
#include "hosting/HostedPlugin.h"
#include "hosting/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// A plug-in never starts a process inside its host: a fork makes all of the host's memory
// copy-on-write until the child execs, and its audio threads then stall on page faults.
namespace
{
using kelm::hosting::HostedPlugin;
using kelm::hosting::serveMessages;
using kelm::test::ScopedProcessStartCount;

const juce::File bundle (KELM_DELAY_BUNDLE);

TEST (ProcessStarts, TheCounterSeesJucesChildProcesses)
{
    const ScopedProcessStartCount starts;
    juce::ChildProcess child;
    EXPECT_FALSE (child.start ("/bin/true"));
    EXPECT_GT (starts.count(), 0);
}

TEST (ProcessStarts, EditorsOpenAndCloseWithoutStartingAProcess)
{
    // JUCE asked this tool for the desktop's theme and scale whenever it was installed.
    ASSERT_TRUE (juce::File ("/usr/bin/gsettings").existsAsFile()) << "without gsettings this test proves nothing";

    const ScopedProcessStartCount starts;
    // The second round opens the first editor again after every instance has gone, when the
    // plug-in builds its desktop anew.
    for (int round = 0; round < 2; ++round)
    {
        HostedPlugin plugin (bundle, 48000.0, 512);
        for (int opening = 0; opening < 2; ++opening)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.getInstance().createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->addToDesktop (0);
            editor->setVisible (true);
            serveMessages (std::chrono::milliseconds (300));
            editor.reset();
            serveMessages();
        }
    }
    EXPECT_EQ (starts.count(), 0);
}
} // namespace

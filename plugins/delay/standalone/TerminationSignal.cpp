/*
 * Turns SIGTERM into a call on the message thread through a pipe. The handler writes one byte to
 * the write end, and a LinuxEventLoop callback on the read end drains it and calls onTerminate.
 * The write end sits in a file-scope variable because the static handler has no object. If the
 * pipe cannot be made, nothing is installed and the destructor does nothing.
 */
#include "TerminationSignal.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kelm::plugins::kelmdelay
{
namespace
{
    // A signal handler may only write to a pipe; the message loop watches the other end.
    volatile std::sig_atomic_t writeEnd = -1;
} // namespace

void TerminationSignal::handleSignal (int)
{
    const char wake = 0;
    // The write end is non-blocking, so a full pipe makes the write fail instead of stalling the
    // handler.
    [[maybe_unused]] const auto written = ::write (writeEnd, &wake, 1);
}

TerminationSignal::TerminationSignal (std::function<void()> onTerminateToUse)
    : onTerminate (std::move (onTerminateToUse))
{
    int ends[2];
    // O_CLOEXEC keeps the ends out of child programs; O_NONBLOCK lets the drain loop stop once the
    // pipe is empty.
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd)
    {
        char drained[16];
        // Every pending byte is read, so signals already waiting do not wake the loop again.
        while (::read (fd, drained, sizeof (drained)) > 0)
        {
        }
        onTerminate();
    });

    struct sigaction action {};
    action.sa_handler = handleSignal;
    sigemptyset (&action.sa_mask);
    // SA_RESTART restarts system calls the signal interrupts.
    action.sa_flags = SA_RESTART;
    sigaction (SIGTERM, &action, nullptr);
}

TerminationSignal::~TerminationSignal()
{
    if (readEnd < 0)
        return;

    // The default action comes back before the pipe closes, so a later SIGTERM never writes to a
    // closed end.
    std::signal (SIGTERM, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (writeEnd);
    ::close (readEnd);
    writeEnd = -1;
}
} // namespace kelm::plugins::kelmdelay

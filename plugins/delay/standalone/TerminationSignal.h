#pragma once

#include <functional>

namespace kelm::plugins::kelmdelay
{
/** Hands SIGTERM, which `kill` and session managers send, to the message thread, so the program
    quits as after a click on its close button instead of dying with its settings unsaved. JUCE
    itself catches only Ctrl+C. One at a time per process. */
class TerminationSignal
{
public:
    explicit TerminationSignal (std::function<void()> onTerminate);
    ~TerminationSignal();

private:
    static void handleSignal (int signal);

    std::function<void()> onTerminate;
    int readEnd = -1;

    TerminationSignal (const TerminationSignal&) = delete;
    TerminationSignal& operator= (const TerminationSignal&) = delete;
};
} // namespace kelm::plugins::kelmdelay

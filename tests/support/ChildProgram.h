#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>

namespace kelm::test
{
/** A program run as a process of its own, with this process's environment and some variables
    replaced, so that a test can see how it starts, how it answers a signal and with which
    status it ends. A program still running when this goes is killed. */
class ChildProgram
{
public:
    /** How the process ended: its exit status, or the signal that ended it. */
    struct Ending
    {
        std::optional<int> exitStatus;
        std::optional<int> signal;
    };

    /** Throws std::runtime_error if the program cannot be started. */
    ChildProgram (const std::string& path, const std::map<std::string, std::string>& environment);
    ~ChildProgram();

    pid_t processId() const { return pid; }

    void sendSignal (int signal) const;

    /** How it ended, if it ends within the time. */
    std::optional<Ending> waitForEnd (std::chrono::milliseconds timeout);

private:
    pid_t pid = 0;
    bool ended = false;

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;
};
} // namespace kelm::test

/*
 * Runs a program as a separate process with posix_spawn, passing this process's environment with
 * the given variables replaced or added. The destructor kills and reaps the process unless
 * waitForEnd has already seen it end; waitForEnd polls with a deadline and reports either the exit
 * status or the ending signal.
 */
#include "ChildProgram.h"

#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kelm::test
{
ChildProgram::ChildProgram (const std::string& path, const std::map<std::string, std::string>& environment)
{
    std::vector<std::string> variables;
    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text (*variable);
        // A variable that the caller also names is dropped here, so the caller's value wins; a
        // line without '=' is matched by its whole text.
        if (environment.count (text.substr (0, text.find ('='))) == 0)
            variables.push_back (text);
    }
    for (const auto& [name, value] : environment)
        variables.push_back (name + "=" + value);

    // posix_spawn needs a null-terminated array of char*, pointing into variables, which must live
    // until the call returns.
    std::vector<char*> environmentPointers;
    for (auto& variable : variables)
        environmentPointers.push_back (variable.data());
    environmentPointers.push_back (nullptr);

    // Copied because the argument array needs non-const char*.
    std::string program (path);
    char* arguments[] = { program.data(), nullptr };
    // posix_spawn returns its error number rather than setting errno, and it does not search PATH,
    // so path must name the file itself.
    if (const auto error = posix_spawn (&pid, program.c_str(), nullptr, nullptr, arguments, environmentPointers.data());
        error != 0)
        throw std::runtime_error ("cannot start " + path + ": error " + std::to_string (error));
}

ChildProgram::~ChildProgram()
{
    if (ended)
        return;
    // SIGKILL cannot be caught, and waitpid then reaps the process so that no zombie remains.
    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}

void ChildProgram::sendSignal (int signal) const { kill (pid, signal); }

std::optional<ChildProgram::Ending> ChildProgram::waitForEnd (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended and
        // been reaped.
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            // Marks the process as reaped so the destructor will not signal a pid the system may
            // already have reused.
            ended = true;
            if (WIFEXITED (status))
                return Ending { WEXITSTATUS (status), std::nullopt };
            return Ending { std::nullopt, WTERMSIG (status) };
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        // Polls every 5 ms until the deadline.
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}
} // namespace kelm::test

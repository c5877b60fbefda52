#pragma once

#include <stdexcept>
#include <string>

namespace kelm::hosting
{
/** A problem the user can fix (a bad argument, an unreadable file, a module that does not
    load). Its message is one line that names the problem; kelmhost prints it and exits with 2. */
class HostError : public std::runtime_error
{
public:
    explicit HostError (const std::string& message) : std::runtime_error (message) {}
};
} // namespace kelm::hosting

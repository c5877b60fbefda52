/*
 * Turns a mangled C++ symbol into readable form through the C++ ABI demangler, returning the input
 * unchanged when demangling fails.
 */
#include "Demangle.h"

#include <cstdlib>

#include <cxxabi.h>

namespace kelm::core::platform
{
std::string demangle (const char* name)
{
    int status = 0;
    auto* readable = abi::__cxa_demangle (name, nullptr, nullptr, &status);
    std::string result (status == 0 && readable != nullptr ? readable : name);
    // The demangler's buffer comes from malloc and belongs to the caller.
    std::free (readable);
    return result;
}
} // namespace kelm::core::platform

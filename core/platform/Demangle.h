#pragma once

#include <string>

namespace kelm::core::platform
{
/** The readable C++ name of a GCC symbol; names that are not mangled come back unchanged. */
std::string demangle (const char* name);
} // namespace kelm::core::platform

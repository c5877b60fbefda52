# Read by CMake through $CMAKE_TOOLCHAIN_FILE when scripts/validate.sh has the standard validators
# built. They are test tools: a light optimisation halves their cold build, and ccache lets a
# fresh cache folder rebuild them from objects made before. Cache entries, because the compiler's
# own defaults would otherwise append -O3.
set(CMAKE_C_FLAGS_RELEASE "-O1 -DNDEBUG" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG" CACHE STRING "")
find_program(KELM_CCACHE ccache)
if(KELM_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${KELM_CCACHE}" CACHE STRING "")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KELM_CCACHE}" CACHE STRING "")
endif()

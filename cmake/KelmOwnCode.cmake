# Settings for our own code only: JUCE's and the VST3 SDK's sources are not ours to fix.
#   - It builds warning-free.
#   - On Linux it carries debug information, so the debug files kept beside the stripped
#     release binaries name our functions and lines in a freeze report's stacks. (The Windows
#     build has it for every source; see the top CMakeLists.txt.)
add_library(kelm_own_code INTERFACE)
target_compile_options(kelm_own_code INTERFACE -Wall -Wextra)
if(NOT WIN32)
    target_compile_options(kelm_own_code INTERFACE -g)
endif()

# Our own code builds warning-free; JUCE's and the VST3 SDK's sources are not ours to fix,
# so the flags go on our targets only.
add_library(kelm_warnings INTERFACE)
target_compile_options(kelm_warnings INTERFACE -Wall -Wextra)

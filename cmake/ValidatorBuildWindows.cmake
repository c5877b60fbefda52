# Read by CMake through $CMAKE_TOOLCHAIN_FILE when scripts/validate-windows.sh cross-builds the
# standard validators: the project's MinGW toolchain with the validators' light optimisation
# and ccache.
include(${CMAKE_CURRENT_LIST_DIR}/MingwW64Toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ValidatorBuild.cmake)

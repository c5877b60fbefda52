# Cross-compiles for 64-bit Windows with Debian's MinGW-w64, in its POSIX thread variant:
# std::thread and std::mutex need it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KELM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KELM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KELM_MINGW_TRIPLE}-windres)

# Libraries and headers of the target come from the MinGW tree and from the libraries that
# scripts/windows.sh builds (KELM_WINDOWS_DEPENDENCIES); programs run during the build are the
# build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${KELM_MINGW_TRIPLE} ${KELM_WINDOWS_DEPENDENCIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Built programs and tests run under Wine.
find_program(KELM_WINE wine)
if(KELM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh)
endif()

# No MinGW runtime DLL has to travel beside the plug-in, kelmhost or the tests.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

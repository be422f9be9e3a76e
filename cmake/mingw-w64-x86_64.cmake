# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads
# variant, which std::thread and Qt's threading need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VENDARO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VENDARO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VENDARO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VENDARO_MINGW_PREFIX}-windres)

# Look for libraries and headers only in the Windows sysroot and in the
# prefixes given by CMAKE_PREFIX_PATH; programs come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VENDARO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and helpers built for Windows run through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PICK6_MINGW_PREFIX x86_64-w64-mingw32)
# The win32 thread model, whatever Debian's alternatives point the plain
# names at: the program makes no threads of its own, and
# the posix model would link winpthread.
set(CMAKE_C_COMPILER ${PICK6_MINGW_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${PICK6_MINGW_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${PICK6_MINGW_PREFIX}-windres)

# Headers and libraries from the mingw-w64 sysroot only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PICK6_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

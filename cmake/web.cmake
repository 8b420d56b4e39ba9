# The browser build (make web): Debian's emscripten, with the web backend.
#   cmake -S . -B build-wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/web.cmake
find_program(PICK6_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${PICK6_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE PICK6_EMSCRIPTEN_ROOT
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
include(${PICK6_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# Debian's emscripten runs its JavaScript tools on node with modules that
# Debian installs under /usr/share/nodejs, which a node from elsewhere does
# not search.
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(PICK6_BACKEND web CACHE STRING "The backend beneath the device" FORCE)
# What the page loads is the program: optimised for size unless asked
# otherwise.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "The build type")
endif()

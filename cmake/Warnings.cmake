# The warnings the project's own files are built with, as targets that each
# target links where they apply. Warnings become errors through CMake's
# CMAKE_COMPILE_WARNING_AS_ERROR, which the test presets turn on.
add_library(pick6_warnings INTERFACE)
target_compile_options(pick6_warnings INTERFACE -Wall -Wextra -Wshadow)

# The layers and the program are also held to their conversions: a size or
# a key code narrowed in silence is a fault there.
add_library(pick6_conversion_warnings INTERFACE)
target_compile_options(pick6_conversion_warnings INTERFACE -Wconversion -Wsign-conversion)

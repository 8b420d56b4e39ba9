# The compile and link flags that Debian builds with: the stack protector,
# _FORTIFY_SOURCE, format checks, RELRO, and file paths relative to the
# source tree, so that where it was built leaves no trace in the binary.
# They come from dpkg-buildflags where it is installed, so that its
# DEB_*FLAGS_* settings apply, and are written out here where it is not.
# -z now (bindnow) is added to them: every symbol is bound at start-up and
# the whole relocation table can be made read-only.
#
# The sanitizer and fuzz builds go without them: the fortified calls check
# in their own way and hide accesses from AddressSanitizer.
#
# PICK6_MAP_SOURCE_PATHS off leaves the source paths as they are, for a
# packaging that maps them itself: RPM's debugsource package finds the
# sources by the paths in the debug information and rewrites them.
option(PICK6_MAP_SOURCE_PATHS "Map the source tree's path to . in the debug information and macros" ON)
if(PICK6_SANITIZE OR PICK6_FUZZ)
  return()
endif()

find_program(PICK6_DPKG_BUILDFLAGS dpkg-buildflags)
if(PICK6_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    # Run in the source tree: -ffile-prefix-map maps the current directory.
    execute_process(COMMAND ${PICK6_DPKG_BUILDFLAGS} --get ${kind} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Its -O and -g come after the build type's and win, so that
    # DEB_BUILD_OPTIONS=noopt gives -O0; a Debug build keeps its own.
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      list(FILTER flags EXCLUDE REGEX "^-(O[0-9sgz]?|g)$")
    endif()
    set(PICK6_${kind} ${flags})
  endforeach()
else()
  set(PICK6_CPPFLAGS -Wdate-time -D_FORTIFY_SOURCE=2)
  set(PICK6_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(PICK6_LDFLAGS -Wl,-z,relro)
endif()
if(PICK6_MAP_SOURCE_PATHS)
  # dpkg-buildflags maps no source directory whose path holds a blank or
  # another character outside its few: the map is added here for it.
  if(NOT "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." IN_LIST PICK6_CXXFLAGS)
    list(APPEND PICK6_CXXFLAGS "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
  endif()
else()
  list(FILTER PICK6_CXXFLAGS EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
endif()
if(NOT "-Wl,-z,now" IN_LIST PICK6_LDFLAGS)
  list(APPEND PICK6_LDFLAGS -Wl,-z,now)
endif()
# Given to every target of the build through pick6_hardening, which the
# top-level CMakeLists.txt makes (empty where this file stops early).
target_compile_options(pick6_hardening INTERFACE ${PICK6_CPPFLAGS} ${PICK6_CXXFLAGS})
target_link_options(pick6_hardening INTERFACE ${PICK6_LDFLAGS})

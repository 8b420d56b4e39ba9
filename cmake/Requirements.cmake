# What the build needs from the system, looked for up front so that a
# machine without it is told which Debian package to install.
find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  message(FATAL_ERROR "pkg-config was not found; it finds ncurses' tinfo library. "
                      "On Debian: apt-get install pkg-config")
endif()
# Found once, for the terminal and the tests' model terminal: PkgConfig::TINFO.
pkg_check_modules(TINFO QUIET IMPORTED_TARGET tinfo)
if(NOT TINFO_FOUND)
  message(FATAL_ERROR "ncurses' tinfo library (tinfo.pc) was not found through pkg-config. "
                      "On Debian: apt-get install libncurses-dev")
endif()
if(PICK6_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest was not found; the tests need it. On Debian: apt-get install "
                        "libgtest-dev libgmock-dev. Or configure with -DPICK6_TESTS=OFF for the program alone")
  endif()
endif()

# Installing (cmake --install, make install) and the Debian package (make
# package): the binary, the manual page, the licence and the changelog,
# under the GNU directory names.
include(GNUInstallDirs)

set(PICK6_MAINTAINER "pick6 authors <pick6@users.noreply.example.org>"
    CACHE STRING "The Debian package's Maintainer field, as: name <address>")

# The changelog's latest entry is the release: its version must be the
# project's, and its date dates the manual page and the package's files.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
list(GET changelog 0 heading)
string(REGEX MATCH "^pick6 \\(([^)]*)\\)" heading "${heading}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog: its latest entry is version '${CMAKE_MATCH_1}', "
                      "the project's is ${PROJECT_VERSION}: add an entry for it")
endif()
list(FILTER changelog INCLUDE REGEX "^ -- .*>  ")
list(GET changelog 0 trailer)
string(REGEX REPLACE "^ -- .*>  " "" release_date "${trailer}")
execute_process(COMMAND date -u -d "${release_date}" "+%s;%F" OUTPUT_VARIABLE release
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packaging/changelog: cannot read the date '${release_date}'")
endif()
list(GET release 0 PICK6_RELEASE_EPOCH)
list(GET release 1 PICK6_RELEASE_DAY)

# What is installed besides the binary, made in the build tree: the manual
# page with the version and date filled in, and the changelog, both
# compressed as Debian wants (-9, and -n for no name or time stamp); the
# licence as a machine-readable copyright file.
set(docs ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/pick6.1.in ${docs}/pick6.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${docs}/changelog COPYONLY)
find_program(PICK6_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${docs}/pick6.1.gz ${docs}/changelog.gz
                   COMMAND ${PICK6_GZIP} -9nkf pick6.1 changelog
                   DEPENDS ${docs}/pick6.1 ${docs}/changelog WORKING_DIRECTORY ${docs} VERBATIM)
add_custom_target(pick6_docs ALL DEPENDS ${docs}/pick6.1.gz ${docs}/changelog.gz)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright "${licence}")
set(copyright "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 terms)
string(STRIP "${terms}" terms)
# A licence paragraph: each line indented by one space, a blank line as " .".
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(CONFIGURE OUTPUT ${docs}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pick6

Files: *
Copyright: @copyright@
License: Expat
 @terms@
")

install(TARGETS pick6 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# strip leaves the .comment section (the compilers' names and versions),
# which nothing at run time reads.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pick6\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${docs}/pick6.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The changelog is named as a native package's: this tree is its own upstream.
install(FILES ${docs}/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: what is installed, stripped, under /usr; its Depends
# computed from the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pick6)
set(CPACK_PACKAGE_CONTACT "${PICK6_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pick rows of lottery numbers on a full-screen text display")
set(CPACK_PACKAGE_DESCRIPTION
"pick6 picks numbers for a pick-six lottery game, full-screen in a text
terminal, in white on blue. It asks for the highest number that the game
allows, then fills a window one row at a time with six distinct
pseudo-random numbers, and after every row asks whether to keep it, draw
it again, or quit.

Kept rows can be appended to a file the moment they are kept, and rows
can be written to standard output without a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The files and the archive's members are dated by SOURCE_DATE_EPOCH, which
# defaults to the release date, so that the same tree makes the same bytes.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @PICK6_RELEASE_EPOCH@)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)

# Installing (cmake --install, make install) and the Debian package (make
# package): the binary, the manual page, the licence and the changelog,
# under the GNU directory names.
include(GNUInstallDirs)

# The package's fields are debian/control's: the Maintainer, the Section,
# and the Description, whose first line is the summary and whose
# continuation lines are the rest (" ." a blank line).
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control control)
set(in_description FALSE)
set(description "")
foreach(line IN LISTS control)
  if(line MATCHES "^(Maintainer|Section): (.*)")
    set(control_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  elseif(line MATCHES "^Description: (.*)")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
    set(in_description TRUE)
  elseif(in_description AND line STREQUAL " .")
    list(APPEND description "")
  elseif(in_description AND line MATCHES "^ (.*)")
    list(APPEND description "${CMAKE_MATCH_1}")
  else()
    set(in_description FALSE)
  endif()
endforeach()
list(JOIN description "\n" CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
set(PICK6_MAINTAINER "${control_Maintainer}" CACHE STRING "The Debian package's Maintainer field, as: name <address>")

# The changelog's latest entry is the release: its version must be the
# project's, and its date dates the manual page and the package's files.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog changelog)
list(GET changelog 0 heading)
string(REGEX MATCH "^pick6 \\(([^)]*)\\)" heading "${heading}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog: its latest entry is version '${CMAKE_MATCH_1}', "
                      "the project's is ${PROJECT_VERSION}: add an entry for it")
endif()
list(FILTER changelog INCLUDE REGEX "^ -- .*>  ")
list(GET changelog 0 trailer)
string(REGEX REPLACE "^ -- .*>  " "" release_date "${trailer}")
execute_process(COMMAND date -u -d "${release_date}" "+%s;%F" OUTPUT_VARIABLE release
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "debian/changelog: cannot read the date '${release_date}'")
endif()
list(GET release 0 PICK6_RELEASE_EPOCH)
list(GET release 1 PICK6_RELEASE_DAY)

# What is installed besides the binary, made in the build tree: the manual
# page with the version and date filled in, and the changelog, both
# compressed as Debian wants (-9, and -n for no name or time stamp). The
# copyright file is debian/copyright, machine-readable.
set(docs ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/pick6.1.in ${docs}/pick6.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/debian/changelog ${docs}/changelog COPYONLY)
find_program(PICK6_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${docs}/pick6.1.gz ${docs}/changelog.gz
                   COMMAND ${PICK6_GZIP} -9nkf pick6.1 changelog
                   DEPENDS ${docs}/pick6.1 ${docs}/changelog WORKING_DIRECTORY ${docs} VERBATIM)
add_custom_target(pick6_docs ALL DEPENDS ${docs}/pick6.1.gz ${docs}/changelog.gz)

# Every directory that installing creates is 0755 and every file 0644 or
# 0755, whatever the umask of the one who builds or installs: install()
# gives the files their modes, and the directories are set below.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# A Debian build leaves the copyright file and the changelog to
# dh_installdocs and dh_installchangelogs, which install the same two.
option(PICK6_INSTALL_DOCS "Install the copyright file and the changelog in the documentation directory" ON)

# Before anything is installed, the directories that installing will make
# are recorded in install_directories.txt, under the prefix and without
# DESTDIR, as install_manifest.txt lists the files; make install keeps both
# for make uninstall (cmake/Uninstall.cmake). Once everything is in place
# they are made 0755, which mkdir under the umask does not give.
set(destinations ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1)
if(PICK6_INSTALL_DOCS)
  list(APPEND destinations ${CMAKE_INSTALL_DOCDIR})
endif()
set(record ${PROJECT_BINARY_DIR}/install_directories.txt)
install(CODE "
  set(made \"\")
  foreach(directory ${destinations})
    if(NOT IS_ABSOLUTE \"\${directory}\")
      set(directory \"\${CMAKE_INSTALL_PREFIX}/\${directory}\")
    endif()
    while(NOT directory STREQUAL \"/\" AND NOT EXISTS \"\$ENV{DESTDIR}\${directory}\")
      string(APPEND made \"\${directory}\\n\")
      get_filename_component(directory \"\${directory}\" DIRECTORY)
    endwhile()
  endforeach()
  file(WRITE \"${record}\" \"\${made}\")")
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
if(PICK6_INSTALL_DOCS)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(CODE "
  file(STRINGS \"${record}\" made)
  foreach(directory IN LISTS made)
    file(CHMOD \"\$ENV{DESTDIR}\${directory}\" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endforeach()")

# The Debian package: what is installed, stripped, under /usr; its Depends
# computed from the binary by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pick6)
set(CPACK_PACKAGE_CONTACT "${PICK6_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION ${control_Section})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The files and the archive's members are dated by SOURCE_DATE_EPOCH, which
# defaults to the release date, so that the same tree makes the same bytes.
# Without dpkg-shlibdeps, CPack would make a package with no Depends: it
# stops instead, naming the Debian package that brings it.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @PICK6_RELEASE_EPOCH@)
endif()
cmake_policy(SET CMP0109 NEW)
find_program(PICK6_SHLIBDEPS dpkg-shlibdeps)
if(NOT PICK6_SHLIBDEPS)
  message(FATAL_ERROR \"dpkg-shlibdeps was not found; it computes the package's Depends. \"
                      \"On Debian: apt-get install dpkg-dev\")
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)

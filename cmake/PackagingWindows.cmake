# The Windows build's resources and its package (make windows-package): a
# zip of pick6.exe, a README.txt, the licence and the notices of the
# runtime parts linked in, at its top level, for copying anywhere. The
# version is project()'s; the zip is the same bytes for the same tree, in
# any time zone and file order, dated by SOURCE_DATE_EPOCH or, unset, by
# the date of the changelog's latest entry, as the Debian package is.
enable_language(RC)

set(PICK6_DESCRIPTION "pick6: picks numbers for a pick-six lottery game")
set(PICK6_LICENCE "MIT License")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                            ${PROJECT_SOURCE_DIR}/debian/changelog)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" copyright "${licence}")
set(PICK6_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[0-9, -]+" "" PICK6_COPYRIGHT_HOLDER "${PICK6_COPYRIGHT}")
set(PICK6_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(PICK6_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)

# The manifest (supported systems, the UTF-8 code page) and the version
# resource, compiled into pick6.exe by windres.
set(windows ${PROJECT_BINARY_DIR}/windows)
set(PICK6_MANIFEST ${windows}/pick6.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pick6.exe.manifest.in ${PICK6_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/pick6.rc.in ${windows}/pick6.rc @ONLY)
target_sources(pick6 PRIVATE ${windows}/pick6.rc)
set_source_files_properties(${windows}/pick6.rc PROPERTIES OBJECT_DEPENDS ${PICK6_MANIFEST})
# The linker's map, from which the notices are made.
target_link_options(pick6 PRIVATE -Wl,-Map=${windows}/pick6.map)

# The release date: the changelog's latest entry's.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog trailers REGEX "^ -- .*>  ")
list(GET trailers 0 trailer)
string(REGEX REPLACE "^ -- .*>  " "" released "${trailer}")
execute_process(COMMAND date -u -d "${released}" +%s OUTPUT_VARIABLE PICK6_RELEASE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The zip's files, staged with CRLF line ends where they are text.
set(stage ${windows}/stage)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${stage}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
find_program(PICK6_MINGW_STRIP ${PICK6_MINGW_PREFIX}-strip REQUIRED)
# zip.sh runs zip; configuring says so where it is missing.
find_program(PICK6_ZIP zip REQUIRED)
set(mingw_copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright)
set(gcc_copyright /usr/share/doc/gcc-mingw-w64-base/copyright)
set(scripts ${PROJECT_SOURCE_DIR}/packaging/windows)
add_custom_command(
  OUTPUT ${stage}/NOTICES.txt
  COMMAND sh ${scripts}/notices.sh ${windows}/pick6.map ${mingw_copyright} ${gcc_copyright} ${stage}/NOTICES.txt
  DEPENDS pick6 ${scripts}/notices.sh
  VERBATIM)
set(zip ${PROJECT_BINARY_DIR}/pick6-${PROJECT_VERSION}-windows-x64.zip)
add_custom_target(
  windows_package
  COMMAND sh ${scripts}/zip.sh ${stage} ${zip} ${PICK6_RELEASE_EPOCH} $<TARGET_FILE:pick6> ${PICK6_MINGW_STRIP}
  DEPENDS ${stage}/NOTICES.txt ${scripts}/zip.sh
  BYPRODUCTS ${zip}
  COMMENT "The Windows package: ${zip}"
  VERBATIM)

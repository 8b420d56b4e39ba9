# make uninstall: removes the files that make install put in place, as
# installed_files.txt lists them, then the directories that it made, as
# installed_directories.txt lists them, each only if it is empty by then;
# what was there before stays. DESTDIR is the install's.
#   DESTDIR=... cmake -D BUILD_DIR=build-program -P cmake/Uninstall.cmake
set(files_record "${BUILD_DIR}/installed_files.txt")
set(directories_record "${BUILD_DIR}/installed_directories.txt")
if(NOT EXISTS "${files_record}")
  message(STATUS "Nothing to uninstall: ${files_record} does not exist (make install writes it)")
  return()
endif()
file(STRINGS "${files_record}" files)
foreach(file IN LISTS files)
  if(EXISTS "$ENV{DESTDIR}${file}" OR IS_SYMLINK "$ENV{DESTDIR}${file}")
    message(STATUS "Removing: $ENV{DESTDIR}${file}")
    file(REMOVE "$ENV{DESTDIR}${file}")
  endif()
endforeach()
file(STRINGS "${directories_record}" directories)
# A directory sorts after those it holds, so they go first.
list(REMOVE_DUPLICATES directories)
list(SORT directories ORDER DESCENDING)
foreach(directory IN LISTS directories)
  set(directory "$ENV{DESTDIR}${directory}")
  file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
  if(IS_DIRECTORY "${directory}" AND NOT IS_SYMLINK "${directory}" AND entries STREQUAL "")
    message(STATUS "Removing: ${directory}/")
    file(REMOVE_RECURSE "${directory}")
  endif()
endforeach()
file(REMOVE "${files_record}" "${directories_record}")

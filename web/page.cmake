# The page around the program (make web): index.html with its scripts and
# style and the program's start screen already in it, the program (pick6.js,
# pick6.wasm), the web app's manifest, its icons and favicon drawn from that
# screen, the service worker that keeps them for offline use, and the
# licence: all static files in PICK6_WEB_SITE, each of a type every server
# knows, nothing fetched from elsewhere when the page runs.
set(PICK6_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is assembled")
# Debian's emscripten runs on node, which runs the program for its first
# screen too.
find_program(PICK6_NODE NAMES node nodejs REQUIRED)
set(page ${PROJECT_SOURCE_DIR}/web/page)

# Each file copied as it is: its source, and its name in the page.
set(files
    ${page}/page.js page.js
    ${page}/grid.js grid.js
    ${page}/keys.js keys.js
    ${page}/page.css page.css
    ${page}/manifest.json manifest.json
    ${CMAKE_BINARY_DIR}/pick6.js pick6.js
    ${CMAKE_BINARY_DIR}/pick6.wasm pick6.wasm
    ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
set(outputs)
while(files)
  list(POP_FRONT files source name)
  set(depends ${source})
  if(name MATCHES "^pick6\\.")
    set(depends pick6)
  endif()
  add_custom_command(OUTPUT ${PICK6_WEB_SITE}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source}
                                                              ${PICK6_WEB_SITE}/${name} DEPENDS ${depends} VERBATIM)
  list(APPEND outputs ${PICK6_WEB_SITE}/${name})
endwhile()

# The page and its icons: the program run under node to its first screen,
# which the page shows before the program runs and the icons show
# (web/first_screen.js).
set(made index.html icon-192.png icon-512.png favicon.png)
list(TRANSFORM made PREPEND ${PICK6_WEB_SITE}/ OUTPUT_VARIABLE made_outputs)
add_custom_command(
  OUTPUT ${made_outputs}
  COMMAND ${PICK6_NODE} ${PROJECT_SOURCE_DIR}/web/first_screen.js ${CMAKE_BINARY_DIR}/pick6.js
          ${CMAKE_BINARY_DIR}/pick6.wasm ${page}/index.html ${PICK6_WEB_SITE}
  DEPENDS pick6 ${page}/index.html ${PROJECT_SOURCE_DIR}/web/first_screen.js VERBATIM)
list(APPEND outputs ${made_outputs})

# The service worker last: its cache carries the version and a digest of
# every other file, so that a page whose files change is cached afresh.
set(cached ${outputs})
list(TRANSFORM cached REPLACE "^.*/" "")
add_custom_command(
  OUTPUT ${PICK6_WEB_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -D SITE=${PICK6_WEB_SITE} -D "FILES=${cached}" -D VERSION=${PROJECT_VERSION} -D
          TEMPLATE=${page}/sw.js -D OUTPUT=${PICK6_WEB_SITE}/sw.js -P ${PROJECT_SOURCE_DIR}/web/service_worker.cmake
  DEPENDS ${outputs} ${page}/sw.js ${PROJECT_SOURCE_DIR}/web/service_worker.cmake VERBATIM)
list(APPEND outputs ${PICK6_WEB_SITE}/sw.js)
add_custom_target(pick6_page ALL DEPENDS ${outputs})

# The page's zip (make web-package): pick6-VERSION-web.zip in the build
# tree, the page under a folder of that name, the same bytes from the same
# tree (web/zip_site.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zip pick6-${PROJECT_VERSION}-web)
add_custom_target(
  pick6_page_zip
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/zip_site.py ${PICK6_WEB_SITE} ${CMAKE_BINARY_DIR}/${zip}.zip
          ${zip} ${PROJECT_SOURCE_DIR}/debian/changelog
  DEPENDS pick6_page VERBATIM)

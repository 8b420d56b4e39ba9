# The page around the program (make web): index.html with its script and
# style, the program (pick6.js, pick6.wasm), the web app's manifest, its
# icons and favicon drawn from the program's own start screen, the service
# worker that keeps them for offline use, and the licence: all static files
# in PICK6_WEB_SITE, each of a type every server knows, nothing fetched from
# elsewhere when the page runs.
set(PICK6_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is assembled")
# Debian's emscripten runs on node, which draws the icons too.
find_program(PICK6_NODE NAMES node nodejs REQUIRED)
set(page ${PROJECT_SOURCE_DIR}/web/page)

# Each file copied as it is: its source, and its name in the page.
set(files ${page}/index.html index.html ${page}/page.js page.js ${page}/page.css page.css ${page}/manifest.json
    manifest.json ${CMAKE_BINARY_DIR}/pick6.js pick6.js ${CMAKE_BINARY_DIR}/pick6.wasm pick6.wasm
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

# The icons: the program run under node to its first screen, whose cells
# they show (web/page_icons.js).
set(icons icon-192.png icon-512.png favicon.png)
list(TRANSFORM icons PREPEND ${PICK6_WEB_SITE}/ OUTPUT_VARIABLE icon_outputs)
add_custom_command(
  OUTPUT ${icon_outputs}
  COMMAND ${PICK6_NODE} ${PROJECT_SOURCE_DIR}/web/page_icons.js ${CMAKE_BINARY_DIR}/pick6.js
          ${CMAKE_BINARY_DIR}/pick6.wasm ${PICK6_WEB_SITE}
  DEPENDS pick6 ${PROJECT_SOURCE_DIR}/web/page_icons.js VERBATIM)
list(APPEND outputs ${icon_outputs})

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

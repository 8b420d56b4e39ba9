# The page around the program (make web): index.html with its script and
# style, the program (pick6.js, pick6.wasm), the terminal widget's built
# files and the licences, all static files in PICK6_WEB_SITE and nothing
# fetched from elsewhere when the page runs. The widget comes from the npm
# registry at the version and integrity hash that web/page/package-lock.json
# pins, installed with npm ci into the build tree.
set(PICK6_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page is assembled")
find_program(PICK6_NPM npm REQUIRED)
set(page ${PROJECT_SOURCE_DIR}/web/page)
set(widget ${CMAKE_BINARY_DIR}/widget)
set(xterm ${widget}/node_modules/@xterm/xterm)
# npm dates what it unpacks in 1985, so a stamp tells when it ran.
add_custom_command(
  OUTPUT ${widget}/installed.stamp
  COMMAND ${CMAKE_COMMAND} -E copy ${page}/package.json ${page}/package-lock.json ${widget}
  COMMAND ${PICK6_NPM} ci --prefix ${widget} --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${widget}/installed.stamp
  DEPENDS ${page}/package.json ${page}/package-lock.json VERBATIM)

# Each file of the page: its source, and its name in the page.
set(files ${page}/index.html index.html ${page}/page.js page.js ${page}/page.css page.css
    ${CMAKE_BINARY_DIR}/pick6.js pick6.js ${CMAKE_BINARY_DIR}/pick6.wasm pick6.wasm
    ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)
set(widget_files ${xterm}/lib/xterm.mjs xterm.mjs ${xterm}/css/xterm.css xterm.css ${xterm}/LICENSE xterm-LICENSE.txt)
set(outputs)
foreach(group files widget_files)
  set(entries ${${group}})
  while(entries)
    list(POP_FRONT entries source name)
    set(depends ${source})
    if(group STREQUAL "widget_files")
      set(depends ${widget}/installed.stamp)
    elseif(name MATCHES "^pick6\\.")
      set(depends pick6)
    endif()
    add_custom_command(OUTPUT ${PICK6_WEB_SITE}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${source}
                                                                ${PICK6_WEB_SITE}/${name} DEPENDS ${depends} VERBATIM)
    list(APPEND outputs ${PICK6_WEB_SITE}/${name})
  endwhile()
endforeach()
add_custom_target(pick6_page ALL DEPENDS ${outputs})

# The page's zip (make web-package): pick6-VERSION-web.zip in the build
# tree, the page under a folder of that name, the same bytes from the same
# tree (web/zip_site.py).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(zip pick6-${PROJECT_VERSION}-web)
add_custom_target(
  pick6_page_zip
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/web/zip_site.py ${PICK6_WEB_SITE} ${CMAKE_BINARY_DIR}/${zip}.zip
          ${zip} ${PROJECT_SOURCE_DIR}/packaging/changelog
  DEPENDS pick6_page VERBATIM)

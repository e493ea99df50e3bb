# The window game as a static site in build/web/site/: our page, sugarloop.js, .wasm and .data
# (the level files, the configuration documents and the fonts, at the paths the game reads).
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
set(WEB_DIR ${PROJECT_SOURCE_DIR}/front/web)
set_target_properties(sugarloop PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR} SUFFIX .js)
set(fonts /usr/share/fonts/truetype/dejavu)
set(content ${PROJECT_SOURCE_DIR}/content)
target_link_options(sugarloop PRIVATE
  "SHELL:--preload-file ${content}/levels@${content}/levels"
  "SHELL:--preload-file ${content}/ads_config.json@${content}/ads_config.json"
  "SHELL:--preload-file ${content}/remote_config.json@${content}/remote_config.json"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
  "SHELL:--pre-js ${WEB_DIR}/storage.js"
  -lidbfs.js
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"ccall\",\"FS\"]"
  # SDL's audio and our page's storage use these library functions (a file: their names
  # start with a dollar sign, which the shell would expand).
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library_funcs.json")
set_property(TARGET sugarloop APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/storage.js)
file(GLOB LEVEL_FILES CONFIGURE_DEPENDS ${content}/levels/*)
set_property(TARGET sugarloop APPEND PROPERTY LINK_DEPENDS ${LEVEL_FILES})
add_custom_command(OUTPUT ${SITE_DIR}/index.html
                   COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DIR}/index.html ${SITE_DIR}/index.html
                   DEPENDS ${WEB_DIR}/index.html)
add_custom_target(web-site ALL DEPENDS sugarloop ${SITE_DIR}/index.html)

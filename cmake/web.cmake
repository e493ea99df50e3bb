# The browser build (Debian's emscripten): the libraries that natively come from find_package,
# as targets over build/web-deps/ (tools/build-web-deps builds them there once) and emscripten's
# own ports of the system pieces (GL, threads).
set(SUGARLOOP_WEB_DEPS ${PROJECT_SOURCE_DIR}/build/web-deps/prefix CACHE PATH
    "Where tools/build-web-deps installed the browser build's libraries")
if(NOT EXISTS ${SUGARLOOP_WEB_DEPS}/.done)
  message(STATUS "Building the browser build's libraries once (tools/build-web-deps)")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/build-web-deps RESULT_VARIABLE deps_rc)
  if(NOT deps_rc EQUAL 0)
    message(FATAL_ERROR "tools/build-web-deps failed: the browser build needs its libraries")
  endif()
endif()
set(deps ${SUGARLOOP_WEB_DEPS})

function(sl_web_library name)
  cmake_parse_arguments(L "" "" "LIBS;DEFS;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${deps}/include)
  if(L_LIBS)
    list(TRANSFORM L_LIBS PREPEND ${deps}/lib/)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
  target_compile_definitions(${name} INTERFACE ${L_DEFS})
  target_link_options(${name} INTERFACE ${L_LINK})
endfunction()

sl_web_library(SQLite::SQLite3 LIBS libsqlite3.a)
sl_web_library(nlohmann_json::nlohmann_json)
sl_web_library(CLI11::CLI11)
# spdlog and fmt as header-only libraries.
sl_web_library(spdlog::spdlog DEFS SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
# No worker threads in the browser: a threaded page needs cross-origin isolation headers that
# most static hosts cannot send.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
sl_web_library(SDL2::SDL2 LIBS libSDL2.a)
target_include_directories(SDL2::SDL2 INTERFACE ${deps}/include/SDL2)
sl_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libfreetype.a)
sl_web_library(OpenGL::GL LINK "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
set(STB_INCLUDE_DIR ${deps}/include)

# Every program: a growing heap, no exit of the runtime when main returns (the browser drives
# the loop afterwards).
add_link_options("SHELL:-s ALLOW_MEMORY_GROWTH=1")

# The browser build's libraries are unity builds (a few sources per compiler run), which keeps
# its build short; a source whose file-scope names clash with a neighbour's is built alone.
# Called once every folder is added.
function(sl_web_built_alone)
  foreach(source ${ARGN})
    string(REGEX MATCH "^[^/]+" top ${source})
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} DIRECTORY ${PROJECT_SOURCE_DIR}/${top}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

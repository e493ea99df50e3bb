# Unity builds (CMAKE_UNITY_BUILD, on in the dev, tsan and fuzz presets): a few sources per
# compiler run, so the headers and the inline code they instantiate (nlohmann/json, spdlog,
# GoogleTest) are compiled once per batch rather than once per source, which halves a clean build.
# A source whose file-scope names clash with a neighbour's (an error, or a helper of its own left
# unused because a neighbour's overload fits better: -Wunused-function) is built alone, as is the
# one that compiles stb_image, whose SSE2 code does not build after other sources. Each entry is
# the target and the source, for the targets this build has.
set(SUGARLOOP_BUILT_ALONE
    sl_game game/screens/prize_box_panel.cpp
    sl_content content/screens/unlock_screen.cpp
    sl_autoplay app/autoplay/screen_player.cpp
    sl_front front/icons.cpp
    front_tests tests/front/smoke_test.cpp)
list(LENGTH SUGARLOOP_BUILT_ALONE count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET SUGARLOOP_BUILT_ALONE ${i} target)
  list(GET SUGARLOOP_BUILT_ALONE ${j} source)
  if(TARGET ${target})
    get_target_property(dir ${target} SOURCE_DIR)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} DIRECTORY ${dir}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endforeach()
# The engine's, the content's and the allocation tests share file-scope helpers by name across
# many sources (kFrame, Fixture, ExpectNear, Find): they are built one source at a time.
foreach(target engine_tests content_tests alloc_tests)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  endif()
endforeach()

# Unity builds (CMAKE_UNITY_BUILD, on in the dev, tsan and fuzz presets): a few sources per
# compiler run, so the headers and the inline code they instantiate (nlohmann/json, spdlog,
# GoogleTest) are compiled once per batch rather than once per source, which halves a clean build.
# A source whose file-scope names clash with a neighbour's is built alone (as is the one that
# compiles stb_image, whose SSE2 code does not build after other sources): each entry is the
# target and the source, for the targets this build has.
set(SUGARLOOP_BUILT_ALONE
    sl_game game/screens/prize_box_panel.cpp
    sl_content content/screens/unlock_screen.cpp
    sl_autoplay app/autoplay/screen_player.cpp
    engine_tests tests/engine/core_churn_test.cpp
    engine_tests tests/engine/core_handle_test.cpp
    engine_tests tests/engine/core_instantiate_test.cpp
    engine_tests tests/engine/core_loop_test.cpp
    engine_tests tests/engine/core_main_thread_queue_test.cpp
    engine_tests tests/engine/core_named_test.cpp
    engine_tests tests/engine/observer_test.cpp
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

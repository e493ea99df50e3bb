# Unity builds (CMAKE_UNITY_BUILD, on in the dev, tsan and fuzz presets): a few sources per
# compiler run, so the headers and the inline code they instantiate (nlohmann/json, spdlog,
# GoogleTest) are compiled once per batch rather than once per source, which halves a clean build.
# A source whose file-scope names clash with a neighbour's is built alone (as is the one that
# compiles stb_image, whose SSE2 code does not build after other sources): each entry is the
# folder whose CMakeLists.txt makes the target, and the source in it.
set(SUGARLOOP_BUILT_ALONE
    game game/screens/prize_box_panel.cpp
    content content/screens/unlock_screen.cpp
    app app/autoplay/screen_player.cpp
    tests tests/engine/core_churn_test.cpp
    tests tests/engine/core_handle_test.cpp
    tests tests/engine/core_instantiate_test.cpp
    tests tests/engine/core_loop_test.cpp
    tests tests/engine/core_main_thread_queue_test.cpp
    tests tests/engine/core_named_test.cpp
    tests tests/engine/observer_test.cpp
    tests/front tests/front/smoke_test.cpp)
list(LENGTH SUGARLOOP_BUILT_ALONE count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET SUGARLOOP_BUILT_ALONE ${i} dir)
  list(GET SUGARLOOP_BUILT_ALONE ${j} source)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${source} DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()

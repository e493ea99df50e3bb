# Precompiled headers. Nearly every source includes the standard library, spdlog (through the
# engine's log) and many nlohmann/json; every test GoogleTest. Each set is compiled once per build
# (the targets sl_pch and sl_test_pch) and every target reuses it: sl_use_pch(target) and
# sl_use_test_pch(target). A target whose flags differ from the set's (its own definitions) gets
# no precompiled header and compiles the headers as usual; -Winvalid-pch says when that happens
# by mistake.
set(SUGARLOOP_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <filesystem> <fstream> <functional> <iomanip> <iostream> <limits> <map>
    <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string> <string_view> <thread>
    <tuple> <unordered_map> <unordered_set> <utility> <variant> <vector> <coroutine>
    <nlohmann/json.hpp> <spdlog/spdlog.h>)

if(SUGARLOOP_PCH)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Winvalid-pch>)
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/pch/empty.cpp "// The precompiled headers' own target.\n")
  add_library(sl_pch OBJECT ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  target_link_libraries(sl_pch PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
  target_precompile_headers(sl_pch PRIVATE ${SUGARLOOP_PCH_HEADERS})
  if(SUGARLOOP_BUILD_TESTS)
    add_library(sl_test_pch OBJECT ${CMAKE_BINARY_DIR}/pch/empty.cpp)
    target_link_libraries(sl_test_pch PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json
                                              GTest::gtest GTest::gmock)
    target_precompile_headers(sl_test_pch PRIVATE ${SUGARLOOP_PCH_HEADERS} <gtest/gtest.h>
                              <gmock/gmock.h>)
  endif()
endif()

function(sl_use_pch target)
  if(SUGARLOOP_PCH)
    target_precompile_headers(${target} REUSE_FROM sl_pch)
  endif()
endfunction()

function(sl_use_test_pch target)
  if(SUGARLOOP_PCH)
    target_precompile_headers(${target} REUSE_FROM sl_test_pch)
  endif()
endfunction()

# Helpers shared by the engine areas, the game library and the tests.

function(rolvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# Sources of the given folders (below the project root), tests excluded.
function(rolvex_collect_sources out)
  set(result)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per folder: <name>_tests from <dir>/*.cpp.
function(rolvex_add_tests name dir)
  if(NOT ROLVEX_BUILD_TESTS)
    return()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  string(REPLACE "/" "_" target "${name}_tests")
  add_executable(${target} ${test_sources})
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ROLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  rolvex_warnings(${target})
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

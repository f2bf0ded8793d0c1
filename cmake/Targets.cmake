# Helpers shared by the engine areas, the game library and the tests.

function(rolvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  # g++ 12 reports overlapping copies inside std::string at -O2 and above that cannot
  # happen (a known false positive of that compiler).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Sources of the given folders (below the project root), tests excluded.
function(rolvex_collect_sources out)
  set(result)
  foreach(folder IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "source folder '${folder}' does not exist")
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links libraries into a target; our own static libraries go in whole. Component
# and asset types register themselves from their own files, and many are named only
# by scene and asset files, so no program may leave any of them out. Every link to
# one of our archives goes through here, so each carries the same link feature.
function(rolvex_link target scope)
  set(items)
  foreach(lib IN LISTS ARGN)
    set(item ${lib})
    if(lib MATCHES "^rolvex_" AND TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        set(item "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
      endif()
    endif()
    list(APPEND items ${item})
  endforeach()
  target_link_libraries(${target} ${scope} ${items})
endfunction()

# What tests save goes here, never to the player's own data folder in the home
# directory (Application's default when ROLVEX_DATA_DIR is not set).
set(ROLVEX_TEST_DATA_DIR ${CMAKE_BINARY_DIR}/test-data)

# One GoogleTest executable per folder: <name>_tests from <dir>/*.cpp, linked with
# the libraries given (see rolvex_link).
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
  # The shared main resets the runtime around every test. Engine areas without the
  # runtime in them (ROLVEX_TESTS_HAVE_RUNTIME off) have nothing to reset and keep
  # GoogleTest's own main.
  set(test_main GTest::gtest_main)
  if(ROLVEX_ENGINE_COMPLETE OR ROLVEX_TESTS_HAVE_RUNTIME)
    set(test_main rolvex_test_main)
  endif()
  rolvex_link(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock ${test_main})
  target_compile_definitions(${target} PRIVATE ROLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  rolvex_warnings(${target})
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ROLVEX_DATA_DIR=${ROLVEX_TEST_DATA_DIR}")
endfunction()

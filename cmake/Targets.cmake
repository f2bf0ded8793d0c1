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
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links every object file of the given static libraries into the target. Component
# and asset types register themselves from their own files, and many are named only
# by scene and asset files, so a program must not leave any of them out.
function(rolvex_link_whole target)
  set(files)
  foreach(lib IN LISTS ARGN)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND files "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files}
                        "LINKER:--no-whole-archive")
  endif()
endfunction()

# The static engine area libraries (known once engine/ has been added).
function(rolvex_engine_archives out)
  get_target_property(areas rolvex_engine INTERFACE_LINK_LIBRARIES)
  set(${out} ${areas} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per folder: <name>_tests from <dir>/*.cpp. The libraries
# given are linked whole (see rolvex_link_whole), as are the engine areas once known.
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
  set(whole ${ARGN})
  if(ROLVEX_ENGINE_COMPLETE)
    rolvex_engine_archives(areas)
    list(APPEND whole ${areas})
  endif()
  rolvex_link_whole(${target} ${whole})
  target_compile_definitions(${target} PRIVATE ROLVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  rolvex_warnings(${target})
  gtest_discover_tests(${target} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

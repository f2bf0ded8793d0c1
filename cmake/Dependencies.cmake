# Every dependency is a Debian package (see test.sh); nothing is vendored.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt REQUIRED)
find_package(SQLite3 REQUIRED)

# Debian's single-precision Bullet build.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# librecast-dev ships neither CMake nor pkg-config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(recast INTERFACE)
target_include_directories(recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(recast INTERFACE ${RECAST_DetourCrowd_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
  ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY} ${RECAST_DebugUtils_LIBRARY})

if(ROLVEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ROLVEX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

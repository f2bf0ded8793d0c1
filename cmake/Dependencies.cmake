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

# The window: SDL2 for the window, events and the GL context; OpenGL 3.3 core from
# Mesa; Dear ImGui (Debian's static build, which carries the SDL2 and OpenGL3 back
# ends) to draw the user interface; stb to write screenshots.
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
set(ROLVEX_UI_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${ROLVEX_UI_FONT})
  message(FATAL_ERROR "The interface font ${ROLVEX_UI_FONT} is missing (fonts-dejavu-core)")
endif()

if(ROLVEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ROLVEX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

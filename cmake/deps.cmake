# Every library the engine stands on, found once. Game code never links these directly.
# The web build gets the same targets from cmake/web.cmake.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json 3.11 REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

# Bullet: module mode only (Debian's config file gives a relative include path).
find_package(Bullet REQUIRED MODULE)
add_library(tank_bullet INTERFACE)
target_include_directories(tank_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(tank_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ship neither a config file nor a .pc file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
add_library(tank_recast INTERFACE)
target_include_directories(tank_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
foreach(lib Recast Detour DetourCrowd)
  find_library(RECAST_${lib}_LIBRARY NAMES ${lib} REQUIRED)
  target_link_libraries(tank_recast INTERFACE ${RECAST_${lib}_LIBRARY})
endforeach()

find_package(OpenAL REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

if(TANK_BUILD_DESKTOP)
  find_package(SDL2 REQUIRED CONFIG)
  pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
endif()

if(TANK_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
  include(GoogleTest)
endif()
if(TANK_BUILD_BENCH)
  find_package(benchmark REQUIRED CONFIG)
endif()

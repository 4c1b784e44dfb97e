# The libraries of the web build (WebAssembly through emscripten), under the same target names the
# desktop build gets from Debian's packages, so the engine's modules link them unchanged:
# - Bullet, Recast/Detour and SQLite compiled here from the pinned sources in third_party/;
# - glm, nlohmann/json and stb: Debian's headers (stb's implementations compiled here, as the
#   web build cannot link Debian's libstb.so);
# - OpenAL and WebGL 2: emscripten's own (Web Audio, the canvas).
# Debian's headers are reached through a folder of links made at configure time, so that no host
# system header (its libc) is ever on the web build's include path.
set(TANK_THIRD_PARTY ${PROJECT_SOURCE_DIR}/third_party)

# Our own code throws and catches (content errors, a failed routine); emscripten's default build
# would abort on the first throw.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)

# emscripten's JavaScript optimiser needs Debian's acorn module (node-acorn), outside node's own path.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# <coroutine> for libc++ 13, which has only <experimental/coroutine>.
add_library(tank_web_compat INTERFACE)
target_include_directories(tank_web_compat SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/cmake/web/include)
target_compile_options(tank_web_compat INTERFACE -Wno-deprecated-experimental-coroutine)
target_link_libraries(tank_warnings INTERFACE tank_web_compat)

set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(dir glm nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing (scripts/install-deps installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${host_include}/${dir} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${host_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${host_include})

# stb: /usr/include/stb holds nothing but stb's headers.
add_library(tank_stb STATIC ${PROJECT_SOURCE_DIR}/cmake/web/stb_implementations.c)
target_include_directories(tank_stb SYSTEM PUBLIC /usr/include/stb)
add_library(PkgConfig::STB ALIAS tank_stb)

add_library(tank_openal INTERFACE)
target_link_libraries(tank_openal INTERFACE openal)
add_library(OpenAL::OpenAL ALIAS tank_openal)

# SQLite: without loadable extensions (they abort the runtime there), one thread, no shared cache.
add_library(tank_sqlite STATIC ${TANK_THIRD_PARTY}/sqlite/sqlite3.c)
target_include_directories(tank_sqlite SYSTEM PUBLIC ${TANK_THIRD_PARTY}/sqlite)
target_compile_definitions(tank_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_SHARED_CACHE)
# Two thirds of the code: kept small, as the store is never in a hot loop.
target_compile_options(tank_sqlite PRIVATE -Os)
add_library(SQLite::SQLite3 ALIAS tank_sqlite)

# Bullet: the collision and rigid-body parts the engine uses.
set(bullet ${TANK_THIRD_PARTY}/bullet/src)
file(GLOB_RECURSE bullet_sources ${bullet}/LinearMath/*.cpp ${bullet}/BulletCollision/*.cpp
  ${bullet}/BulletDynamics/*.cpp)
list(FILTER bullet_sources EXCLUDE REGEX "/(Gimpact|Featherstone|MLCPSolvers|Character|Vehicle|TaskScheduler)/")
add_library(tank_bullet_src STATIC ${bullet_sources})
target_include_directories(tank_bullet_src SYSTEM PUBLIC ${bullet})
add_library(tank_bullet INTERFACE)
target_link_libraries(tank_bullet INTERFACE tank_bullet_src)

set(recast ${TANK_THIRD_PARTY}/recast)
file(GLOB recast_sources ${recast}/Recast/Source/*.cpp ${recast}/Detour/Source/*.cpp
  ${recast}/DetourCrowd/Source/*.cpp)
add_library(tank_recast_src STATIC ${recast_sources})
target_include_directories(tank_recast_src SYSTEM PUBLIC ${recast}/Recast/Include ${recast}/Detour/Include
  ${recast}/DetourCrowd/Include)
add_library(tank_recast INTERFACE)
target_link_libraries(tank_recast INTERFACE tank_recast_src)

# Nothing of ours is warned about in these.
foreach(lib tank_sqlite tank_bullet_src tank_recast_src tank_stb)
  target_compile_options(${lib} PRIVATE -w)
endforeach()

# The libraries of the web build (WebAssembly through emscripten), under the same target names the
# desktop build gets from Debian's packages, so the engine's modules link them unchanged:
# - Bullet, Recast/Detour and SQLite compiled here from the pinned sources in third_party/;
# - glm, nlohmann/json and stb: Debian's headers (stb's implementations compiled here, as the
#   web build cannot link Debian's libstb.so);
# - OpenAL and WebGL 2: emscripten's own (Web Audio, the canvas).
# Debian's headers are reached through a folder of links made at configure time, so that no host
# system header (its libc) is ever on the web build's include path.
set(TANK_THIRD_PARTY ${PROJECT_SOURCE_DIR}/third_party)

# -O2 rather than CMake's -O3: as fast a game in the browser, and a quicker build.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-O2 -DNDEBUG")
endforeach()
add_link_options($<$<CONFIG:Release>:-O2>)

# Our own code throws and catches (content errors, a failed routine); emscripten's default build
# would abort on the first throw.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)

# Each em++ call starts a Python program before it runs clang with emscripten's flags: a plain C++
# compile runs that clang with those flags at once (cmake/web/compile); linking and the two C files
# (whose flags em++ varies with their -Os) still go through em++. The flags are em++'s own, printed
# at configure time, for the -fexceptions every C++ file is built with (below).
execute_process(COMMAND em-config LLVM_ROOT OUTPUT_VARIABLE llvm_root OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND em-config CLANG_ADD_VERSION OUTPUT_VARIABLE clang_version OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET)
set(clang ${llvm_root}/clang++)
if(clang_version)
  string(APPEND clang "-${clang_version}")
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fexceptions --cflags OUTPUT_VARIABLE flags
  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(NOT failed AND EXISTS ${clang})
  file(WRITE ${CMAKE_BINARY_DIR}/compile-cxx.flags "${flags}\n")
  set(launcher -)
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(GET CMAKE_CXX_COMPILER_LAUNCHER 0 launcher)  # ccache
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/web/compile ${clang}
    ${CMAKE_BINARY_DIR}/compile-cxx.flags ${launcher})
else()
  message(STATUS "web build: compiling through em++ (no flags from it, or no ${clang})")
endif()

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

# No threads in the browser build (they would need cross-origin isolation of the page): what would
# run on them runs on the caller's thread there.
add_library(Threads::Threads INTERFACE IMPORTED)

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

# Bullet and Recast/Detour: the files the game links, no more (what the linker takes from the whole
# of each; a feature the engine starts to use shows as an undefined symbol until its file is added).
set(bullet ${TANK_THIRD_PARTY}/bullet/src)
set(bullet_sources
  LinearMath/btAlignedAllocator.cpp LinearMath/btConvexHullComputer.cpp LinearMath/btGeometryUtil.cpp
  LinearMath/btQuickprof.cpp)
foreach(f btCollisionAlgorithm btDbvt btDbvtBroadphase btDispatcher btOverlappingPairCache btQuantizedBvh)
  list(APPEND bullet_sources BulletCollision/BroadphaseCollision/${f}.cpp)
endforeach()
foreach(f SphereTriangleDetector btActivatingCollisionAlgorithm btBoxBoxCollisionAlgorithm btBoxBoxDetector
    btCollisionDispatcher btCollisionObject btCollisionWorld btCompoundCollisionAlgorithm
    btCompoundCompoundCollisionAlgorithm btConvexConcaveCollisionAlgorithm btConvexConvexAlgorithm
    btConvexPlaneCollisionAlgorithm btDefaultCollisionConfiguration btEmptyCollisionAlgorithm
    btHashedSimplePairCache btManifoldResult btSimulationIslandManager btSphereSphereCollisionAlgorithm
    btSphereTriangleCollisionAlgorithm btUnionFind)
  list(APPEND bullet_sources BulletCollision/CollisionDispatch/${f}.cpp)
endforeach()
foreach(f btBoxShape btBvhTriangleMeshShape btCapsuleShape btCollisionShape btCompoundShape btConcaveShape
    btConvexHullShape btConvexInternalShape btConvexPolyhedron btConvexShape btHeightfieldTerrainShape btMiniSDF
    btOptimizedBvh btPolyhedralConvexShape btScaledBvhTriangleMeshShape btSdfCollisionShape btSphereShape
    btStridingMeshInterface btTriangleCallback btTriangleIndexVertexArray btTriangleMeshShape)
  list(APPEND bullet_sources BulletCollision/CollisionShapes/${f}.cpp)
endforeach()
foreach(f btContinuousConvexCollision btConvexCast btGjkConvexCast btGjkEpa2 btGjkEpaPenetrationDepthSolver
    btGjkPairDetector btMinkowskiPenetrationDepthSolver btPersistentManifold btPolyhedralContactClipping
    btRaycastCallback btSubSimplexConvexCast btVoronoiSimplexSolver)
  list(APPEND bullet_sources BulletCollision/NarrowPhaseCollision/${f}.cpp)
endforeach()
list(APPEND bullet_sources BulletDynamics/ConstraintSolver/btConeTwistConstraint.cpp
  BulletDynamics/ConstraintSolver/btGeneric6DofConstraint.cpp
  BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.cpp
  BulletDynamics/ConstraintSolver/btTypedConstraint.cpp BulletDynamics/Dynamics/btDiscreteDynamicsWorld.cpp
  BulletDynamics/Dynamics/btRigidBody.cpp)
list(TRANSFORM bullet_sources PREPEND ${bullet}/)
add_library(tank_bullet_src STATIC ${bullet_sources})
target_include_directories(tank_bullet_src SYSTEM PUBLIC ${bullet})
add_library(tank_bullet INTERFACE)
target_link_libraries(tank_bullet INTERFACE tank_bullet_src)

set(recast ${TANK_THIRD_PARTY}/recast)
set(recast_sources Detour/Source/DetourAlloc.cpp Detour/Source/DetourCommon.cpp Detour/Source/DetourNavMesh.cpp
  Detour/Source/DetourNavMeshBuilder.cpp Detour/Source/DetourNavMeshQuery.cpp Detour/Source/DetourNode.cpp
  DetourCrowd/Source/DetourPathCorridor.cpp)
foreach(f Recast RecastAlloc RecastArea RecastContour RecastFilter RecastMesh RecastMeshDetail RecastRasterization
    RecastRegion)
  list(APPEND recast_sources Recast/Source/${f}.cpp)
endforeach()
list(TRANSFORM recast_sources PREPEND ${recast}/)
add_library(tank_recast_src STATIC ${recast_sources})
target_include_directories(tank_recast_src SYSTEM PUBLIC ${recast}/Recast/Include ${recast}/Detour/Include
  ${recast}/DetourCrowd/Include)
add_library(tank_recast INTERFACE)
target_link_libraries(tank_recast INTERFACE tank_recast_src)

# Nothing of ours is warned about in these.
foreach(lib tank_sqlite tank_bullet_src tank_recast_src tank_stb)
  target_compile_options(${lib} PRIVATE -w)
endforeach()

# The headers nearly every file of the game and the engine reads, parsed once per library rather than
# once per file. Called once every target exists.
function(tank_web_precompile)
  foreach(target tank_game engine_core engine_physics engine_ui engine_graphics engine_render engine_audio
      engine_services engine_nav tank_app)
    if(TARGET ${target})
      # No timestamp in the precompiled header, so that ccache can take it as it takes any input.
      target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
      target_precompile_headers(${target} PRIVATE <algorithm> <cmath> <functional> <memory> <string>
        <string_view> <unordered_map> <vector> "${PROJECT_SOURCE_DIR}/engine/core/world.h")
    endif()
  endforeach()
endfunction()

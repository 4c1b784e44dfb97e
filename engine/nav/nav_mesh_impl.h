// Private to engine/nav (and its tests and benchmark): the Detour objects behind a NavMesh.
// The game never includes this; it is the one place where Detour types meet the public classes.
#pragma once

#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/nav_mesh.h"

namespace eng::nav {

inline constexpr unsigned short kWalkFlag = 0x01;  // every polygon carries it; flag 0 would be unusable

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygonCount = 0;

    // Scratch for findPath, kept so a query does not allocate.
    std::vector<dtPolyRef> pathPolys;
    std::vector<float> straight;

    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

}  // namespace eng::nav

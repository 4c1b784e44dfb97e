// Navigation mesh built from an arena's static geometry at level load, and the path queries on it.
// Contract: every query snaps its points to the mesh first; a point with no mesh within the search
// box is "not on the mesh" and the query fails cleanly instead of guessing. Y is up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec3.hpp>

namespace eng::nav {

// Surface kinds. 0 is "not walkable"; the game picks its own ids above kGroundArea for special
// ground (lava, mud) and prices them with setAreaCost. Where two walkable surfaces lie level in the
// same spot, the higher id wins.
using AreaId = std::uint8_t;
inline constexpr AreaId kGroundArea = 1;
inline constexpr AreaId kMaxArea = 63;

// How the walkable area is cut into polygons. On a 100 x 100 arena with crates, monotone builds
// in about half the time of watershed, but its long thin polygons mislead the path search: its
// paths came out 11% longer on average (up to 3x), against under 1% for watershed.
enum class Partition {
    Watershed,
    Monotone,
};

// The defaults build a 100 x 100 arena in about 25 ms with paths within 1% of a 0.2-cell build.
struct BuildSettings {
    float cellSize = 0.4f;       // horizontal voxel size; obstacles grow by radius rounded up to it
    float cellHeight = 0.2f;     // vertical voxel size
    float agentHeight = 2.0f;    // clearance the largest agent needs
    float agentRadius = 0.6f;    // the walkable area keeps this far from walls and drops
    float agentMaxClimb = 0.4f;  // steps up to this height are walkable
    float agentMaxSlope = 45.f;  // degrees
    Partition partition = Partition::Watershed;
    // Sample the surface height every this many cells for the height detail (at least 1).
    float detailSampleCells = 6.f;
};

struct Bounds {
    glm::vec3 min{0.f};
    glm::vec3 max{0.f};
};

// World-space triangles fed to the build. Walkable triangles are floors (whichever way they wind,
// their upper side is the floor); obstacle triangles only block. Boxes are solid: no floor inside a
// box's footprint, from its bottom up, is walkable, and an obstacle box's top never is either.
class InputGeometry {
public:
    void addTriangles(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                      bool walkable, AreaId area = kGroundArea);
    // A ground slab: walkableTop = true (its top gets `area`); a wall or crate: false.
    void addBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, bool walkableTop,
                AreaId area = kGroundArea);
    // A flat horizontal rectangle at height y (a floor without thickness).
    void addQuad(glm::vec3 center, float halfX, float halfZ, AreaId area = kGroundArea);

    bool empty() const { return triangleAreas_.empty(); }
    int triangleCount() const { return static_cast<int>(triangleAreas_.size()); }
    Bounds bounds() const;

    // The same triangles and boxes in the same order: the same mesh comes out of them.
    bool operator==(const InputGeometry&) const = default;

private:
    friend class NavMesh;
    friend struct NavMeshBuild;
    struct SolidVolume {
        std::vector<glm::vec3> footprint;  // convex, in the XZ plane
        float bottom = 0.f;
        float top = 0.f;
        bool walkableTop = false;
        bool operator==(const SolidVolume&) const = default;
    };
    // xyz per vertex; three indices and one area per triangle.
    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::vector<AreaId> triangleAreas_;
    std::vector<SolidVolume> solids_;
};

class NavMesh {
public:
    // nullptr and a reason in *error when nothing walkable comes out (empty geometry, bad settings).
    static std::unique_ptr<NavMesh> build(const InputGeometry& geometry, const BuildSettings& settings,
                                          std::string* error = nullptr);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Corners from start to end, both snapped to the mesh within queryExtents(). False when either
    // end is off the mesh. When the end cannot be reached the path leads to the reachable point
    // closest to it, returns true and sets *partial.
    bool findPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners,
                  bool* partial = nullptr) const;
    std::optional<glm::vec3> nearestPoint(glm::vec3 p, glm::vec3 extents = {2.f, 4.f, 2.f}) const;
    // True when the mesh lies straight below or above p, at most maxVerticalDistance away.
    bool isOnMesh(glm::vec3 p, float maxVerticalDistance) const;

    // Cost per unit of distance across an area (default 1; keep it >= 1 so the search stays exact).
    void setAreaCost(AreaId area, float cost);
    float areaCost(AreaId area) const;

    // Half size of the box in which findPath and the agents look for the mesh around a point.
    void setQueryExtents(glm::vec3 extents) { queryExtents_ = extents; }
    glm::vec3 queryExtents() const { return queryExtents_; }

    int polygonCount() const;
    const BuildSettings& settings() const { return settings_; }

    // The Detour objects, for this module's own code (engine/nav/nav_mesh_impl.h). Queries share
    // one search state: a NavMesh and its AgentSystems belong to one thread.
    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    NavMesh(std::unique_ptr<Impl> impl, const BuildSettings& settings);

    std::unique_ptr<Impl> impl_;
    BuildSettings settings_;
    glm::vec3 queryExtents_{2.f, 4.f, 2.f};
};

}  // namespace eng::nav

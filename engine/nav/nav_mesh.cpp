/*
 * Collects triangles and boxes, turns them into a single-tile Detour mesh with Recast, and answers
 * path and point queries on it. NavMesh::build() runs the stages of NavMeshBuild in a fixed order,
 * each working on what the earlier ones left in its members, and toDetour() packs the result into
 * an Impl that the NavMesh then owns. A stage that fails reports the reason and ends the build
 * with null. The queries share the Impl's query object, filter and scratch buffers, even from
 * const methods, so calls on one mesh must not overlap.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh_impl.h"

namespace eng::nav {

namespace {

// A route through more polygons than this is cut off by Detour, and findPath() then reports it as
// partial.
constexpr int kMaxPathPolys = 512;
// A string-pulled path has at most one corner per portal plus both ends.
constexpr int kMaxCorners = kMaxPathPolys + 1;
// The search gives up expanding when these nodes run out and returns the best route so far, which
// also shows up as a partial path.
constexpr int kMaxQueryNodes = 2048;
// Beyond this the build would take seconds and hundreds of megabytes: the cell size is wrong.
constexpr long kMaxGridCells = 4096L * 4096L;

// Twice the signed area of o, a, b in XZ. For o (0,0), a (1,0), b (0,1) it is 1: positive means a
// left turn with x to the right and z up.
float cross2(glm::vec3 o, glm::vec3 a, glm::vec3 b) {
    return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
}

// Convex hull in the XZ plane (monotone chain), counter-clockwise.
std::vector<glm::vec3> hullXZ(std::vector<glm::vec3> pts) {
    // Sorting by x and then z lets one pass forward and one pass back each trace half of the
    // outline. At least one point is expected; addBox() passes eight.
    std::sort(pts.begin(), pts.end(),
              [](glm::vec3 a, glm::vec3 b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // Both passes write to the same buffer before repeated points are dropped, hence room for
    // twice the points.
    std::vector<glm::vec3> hull(pts.size() * 2);
    std::size_t k = 0;
    // Popping at zero as well as below it removes collinear and repeated points. The corners of an
    // upright box coincide in pairs in XZ, so eight become four.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0.f) --k;
        hull[k++] = pts[i];
    }
    // The way back starts at the last point but one, and t keeps it from popping anything off the
    // finished first half.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross2(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0.f) --k;
        hull[k++] = pts[i - 1];
    }
    // The second half ends on the starting point again, so that repeated last point is dropped.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

void fail(std::string* error, std::string_view why) {
    log::error(std::string("nav: build failed: ") + std::string(why));
    // The log always gets the reason; error may be null when the caller does not want it.
    if (error) *error = std::string(why);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// InputGeometry

void InputGeometry::addTriangles(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                                 bool walkable, AreaId area) {
    assert(indices.size() % 3 == 0 && "indices must come in threes");
    assert(area != 0 && area <= kMaxArea);
    // The asserts stop a debug build; with asserts off, bad input is logged and refused here.
    if (indices.size() % 3 != 0 || area == 0 || area > kMaxArea) {
        log::error("nav: addTriangles ignored: index count not a multiple of 3 or bad area id");
        return;
    }
    // All indices are checked before anything is appended, so a refused call leaves the geometry
    // as it was.
    for (std::uint32_t i : indices) {
        if (i >= vertices.size()) {
            assert(false && "triangle index out of range");
            log::error("nav: addTriangles ignored: index out of range");
            return;
        }
    }
    // vertices_ is a flat list of floats, three to a vertex. With 24 floats stored the base is 8,
    // and the caller's index 2 becomes 10.
    const int base = static_cast<int>(vertices_.size() / 3);
    for (const glm::vec3& v : vertices) vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        int a = base + static_cast<int>(indices[t]);
        int b = base + static_cast<int>(indices[t + 1]);
        const int c = base + static_cast<int>(indices[t + 2]);
        if (walkable) {
            // The build reads a triangle's upper side from its winding; a floor wound the other way
            // would silently vanish, so turn it over here.
            const glm::vec3 n = glm::cross(vertices[indices[t + 1]] - vertices[indices[t]],
                                           vertices[indices[t + 2]] - vertices[indices[t]]);
            // Exchanging two corners reverses the winding. Vertical triangles have n.y of 0 and
            // are left alone.
            if (n.y < 0.f) std::swap(a, b);
        }
        indices_.insert(indices_.end(), {a, b, c});
        // One entry per triangle, in step with every three indices. An unwalkable triangle is
        // still stored, with the null area, so that it can block.
        triangleAreas_.push_back(walkable ? area : AreaId{RC_NULL_AREA});
    }
}

void InputGeometry::addBox(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation, bool walkableTop,
                           AreaId area) {
    assert(area != 0 && area <= kMaxArea);
    // Unlike addTriangles(), a bad area does not drop the shape: the box is added as ordinary
    // ground.
    if (area == 0 || area > kMaxArea) area = kGroundArea;
    // The half extents as rotated vectors; each corner is the center plus or minus each of them.
    const glm::vec3 axes[3] = {rotation * glm::vec3(halfExtents.x, 0, 0),
                               rotation * glm::vec3(0, halfExtents.y, 0),
                               rotation * glm::vec3(0, 0, halfExtents.z)};
    std::vector<glm::vec3> corners;
    corners.reserve(8);
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i choose the signs: i = 5 is binary 101, giving +x, -y, +z. kFaces
        // relies on this numbering.
        const float sx = (i & 1) ? 1.f : -1.f, sy = (i & 2) ? 1.f : -1.f, sz = (i & 4) ? 1.f : -1.f;
        corners.push_back(center + sx * axes[0] + sy * axes[1] + sz * axes[2]);
    }
    const int base = static_cast<int>(vertices_.size() / 3);
    for (const glm::vec3& v : corners) vertices_.insert(vertices_.end(), {v.x, v.y, v.z});

    // Each face as four corner indices going round it; wound so its normal points outwards.
    static constexpr std::array<std::array<int, 4>, 6> kFaces = {{
        {0, 2, 6, 4},
        {1, 5, 7, 3},  // -x, +x
        {0, 4, 5, 1},
        {2, 3, 7, 6},  // -y, +y
        {0, 1, 3, 2},
        {4, 6, 7, 5},  // -z, +z
    }};
    for (const auto& f : kFaces) {
        glm::vec3 faceCenter(0.f);
        for (int i : f) faceCenter += corners[static_cast<std::size_t>(i)] * 0.25f;
        const glm::vec3& p0 = corners[static_cast<std::size_t>(f[0])];
        glm::vec3 n = glm::cross(corners[static_cast<std::size_t>(f[1])] - p0,
                                 corners[static_cast<std::size_t>(f[2])] - p0);
        // The listed order is not trusted to face outwards. For an upright box, face 0, 4, 5, 1 at
        // the bottom yields a normal pointing up, against the direction from the center, so normal
        // and winding are both reversed.
        const bool outward = glm::dot(n, faceCenter - center) >= 0.f;
        if (!outward) n = -n;
        // Any face whose normal points up at all gets the area, which may be several on a tilted
        // box. Those too steep lose it in selectTriangles().
        const AreaId faceArea = (walkableTop && n.y > 0.f) ? area : AreaId{RC_NULL_AREA};
        const int q[4] = {base + f[0], base + f[1], base + f[2], base + f[3]};
        // Each face is split along the diagonal from q[0] to q[2]; exchanging the last two indices
        // of each triangle turns both over.
        if (outward) indices_.insert(indices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        else indices_.insert(indices_.end(), {q[0], q[2], q[1], q[0], q[3], q[2]});
        // Two entries, because the face added two triangles.
        triangleAreas_.insert(triangleAreas_.end(), {faceArea, faceArea});
    }

    // The box is also remembered as a volume, its XZ outline plus a height range, because
    // carveSolids() cannot recover its inside from the triangles.
    SolidVolume solid;
    solid.footprint = hullXZ(corners);
    solid.bottom = std::numeric_limits<float>::max();
    solid.top = std::numeric_limits<float>::lowest();
    for (const glm::vec3& c : corners) {
        solid.bottom = std::min(solid.bottom, c.y);
        solid.top = std::max(solid.top, c.y);
    }
    solid.walkableTop = walkableTop;
    solids_.push_back(std::move(solid));
}

// The corners are wound to face up. Only triangles are stored and no solid volume, so nothing is
// carved under a quad.
void InputGeometry::addQuad(glm::vec3 center, float halfX, float halfZ, AreaId area) {
    const glm::vec3 v[4] = {center + glm::vec3(-halfX, 0, -halfZ), center + glm::vec3(-halfX, 0, halfZ),
                            center + glm::vec3(halfX, 0, halfZ), center + glm::vec3(halfX, 0, -halfZ)};
    const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    addTriangles(v, idx, true, area);
}

Bounds InputGeometry::bounds() const {
    if (vertices_.empty()) return {};
    // Starting with minimum and maximum reversed makes the first vertex set both. Empty geometry
    // has returned a default Bounds above.
    Bounds b{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(std::numeric_limits<float>::lowest())};
    for (std::size_t i = 0; i < vertices_.size(); i += 3) {
        const glm::vec3 v(vertices_[i], vertices_[i + 1], vertices_[i + 2]);
        b.min = glm::min(b.min, v);
        b.max = glm::max(b.max, v);
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// NavMesh

NavMesh::Impl::~Impl() {
    // The query points into the mesh, so it goes first. Both calls accept null, which covers an
    // Impl abandoned half made in toDetour().
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl, const BuildSettings& settings)
    : impl_(std::move(impl)), settings_(settings) {}

NavMesh::~NavMesh() = default;

// One build, a function per Recast stage in the order they run. A stage that fails says why (in
// the log and in *error) and returns false; the Recast objects are freed on every way out.
struct NavMeshBuild {
    // Geometry and settings are held by reference, so both must outlive this object; build() keeps
    // it on its own stack.
    const InputGeometry& geometry;
    const BuildSettings& s;
    std::string* error;
    // False switches off Recast's own logging and timers; failures are reported through failed()
    // instead.
    rcContext ctx{false};
    rcConfig cfg{};
    std::vector<int> tris;             // the triangles rasterized...
    std::vector<unsigned char> areas;  // ...and their areas
    // These start null and the Recast free functions accept null, so the destructor can run after
    // any stage.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;

    NavMeshBuild(const InputGeometry& g, const BuildSettings& settings, std::string* e)
        : geometry(g), s(settings), error(e) {}
    ~NavMeshBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
    // A copy would free the same Recast objects a second time.
    NavMeshBuild(const NavMeshBuild&) = delete;
    NavMeshBuild& operator=(const NavMeshBuild&) = delete;

    // Always false, so that a stage can report and leave in one return statement.
    bool failed(std::string_view why) {
        fail(error, why);
        return false;
    }

    // The settings checked and turned into Recast's grid over the geometry's bounds.
    bool configure() {
        if (geometry.empty()) return failed("no geometry");
        // Writing the tests as "not greater than" also refuses NaN for the cell sizes, the agent
        // height and the slope.
        if (!(s.cellSize > 0.f) || !(s.cellHeight > 0.f) || !(s.agentHeight > 0.f) || s.agentRadius < 0.f ||
            s.agentMaxClimb < 0.f || !(s.agentMaxSlope > 0.f && s.agentMaxSlope < 90.f))
            return failed("invalid build settings");
        const Bounds bounds = geometry.bounds();
        cfg.cs = s.cellSize;
        cfg.ch = s.cellHeight;
        cfg.walkableSlopeAngle = s.agentMaxSlope;
        // Rounding goes against the agent: height and radius up, climb down. With cells of 0.25
        // both ways, a height of 1.9 becomes 8 cells, a climb of 0.4 becomes 1 and a radius of 0.6
        // becomes 3.
        cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
        cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
        cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
        // Twelve world units turned into cells: 48 for a cellSize of 0.25.
        cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
        cfg.maxSimplificationError = 1.3f;
        // Counted in cells, not world units: isolated regions under 64 cells are dropped, and
        // those under 400 are merged into neighbours where possible. Their real size therefore
        // shrinks with cellSize.
        cfg.minRegionArea = 8 * 8;
        cfg.mergeRegionArea = 20 * 20;
        // Six is the most vertices per polygon that Detour accepts.
        cfg.maxVertsPerPoly = 6;
        // Never 0: this Recast loops until it runs out of memory without samples (recastnavigation#650).
        cfg.detailSampleDist = s.cellSize * std::max(s.detailSampleCells, 1.f);
        cfg.detailSampleMaxError = s.cellHeight;
        rcVcopy(cfg.bmin, &bounds.min.x);
        rcVcopy(cfg.bmax, &bounds.max.x);
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
        // Checked before anything the size of the grid is allocated. A grid of exactly 4096 by
        // 4096 still passes.
        if (static_cast<long>(cfg.width) * cfg.height > kMaxGridCells)
            return failed("grid too large for the cell size (" + std::to_string(cfg.width) + "x" +
                          std::to_string(cfg.height) + ")");
        // Recast stores span heights in a limited number of bits; taller geometry would have its
        // upper heights clamped.
        if ((bounds.max.y - bounds.min.y) / s.cellHeight > static_cast<float>(RC_SPAN_MAX_HEIGHT))
            return failed("geometry too tall for the cell height");
        return true;
    }

    // Floors too steep to walk lose their area, and obstacle faces lying wholly below every floor
    // (the underside of the ground slab) are left out: they can be no agent's ceiling or step, and
    // rasterizing them doubles the work on a big arena floor.
    bool selectTriangles() {
        const std::vector<float>& verts = geometry.vertices_;
        const std::vector<int>& all = geometry.indices_;
        // Works on a copy, because the slope test below overwrites areas and the caller's geometry
        // must stay unchanged.
        std::vector<unsigned char> allAreas(geometry.triangleAreas_.begin(), geometry.triangleAreas_.end());
        const int nv = static_cast<int>(verts.size() / 3);
        const int nt = static_cast<int>(allAreas.size());
        rcClearUnwalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, all.data(), nt,
                                   allAreas.data());

        float lowestFloor = std::numeric_limits<float>::max();
        // Height of corner k of triangle t: the index list gives the vertex, and its y is the
        // second of three floats.
        auto vy = [&](int t, int k) {
            return verts[static_cast<std::size_t>(all[static_cast<std::size_t>(t * 3 + k)]) * 3 + 1];
        };
        for (int t = 0; t < nt; ++t)
            if (allAreas[static_cast<std::size_t>(t)] != RC_NULL_AREA)
                lowestFloor = std::min({lowestFloor, vy(t, 0), vy(t, 1), vy(t, 2)});
        // The starting value survives only when no triangle kept a walkable area.
        if (lowestFloor == std::numeric_limits<float>::max()) return failed("no walkable surface");
        // With the lowest floor at 0, a climb of 0.5 and a cellHeight of 0.25 the limit is -0.75.
        // The underside of a slab at -1 is left out, while its sides, which reach up to 0, stay.
        const float irrelevantBelow = lowestFloor - s.agentMaxClimb - s.cellHeight;
        tris.reserve(all.size());
        areas.reserve(allAreas.size());
        for (int t = 0; t < nt; ++t) {
            if (allAreas[static_cast<std::size_t>(t)] == RC_NULL_AREA &&
                std::max({vy(t, 0), vy(t, 1), vy(t, 2)}) < irrelevantBelow)
                continue;
            // tris and areas must grow together, since rasterization pairs them by position. The
            // indices still refer to the full vertex list, so that list is passed on whole.
            tris.insert(tris.end(), all.begin() + t * 3, all.begin() + t * 3 + 3);
            areas.push_back(allAreas[static_cast<std::size_t>(t)]);
        }
        return true;
    }

    // The triangles into a heightfield of spans, then the spans no agent can stand on filtered out.
    bool rasterize() {
        solid = rcAllocHeightfield();
        if (!solid ||
            !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return failed("out of memory (heightfield)");
        const std::vector<float>& verts = geometry.vertices_;
        // The climb is passed as the merge threshold: when overlapping spans join with tops this
        // close, the walkable area is kept.
        if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                                  areas.data(), static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
            return failed("rasterization failed");
        // The order matters: this filter can make low steps walkable again, and the two after it
        // remove ledges and places without headroom. Run last, it could bring back spans they had
        // cleared.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
        return true;
    }

    // The open space above each span, which the later stages work on.
    bool compact() {
        chf = rcAllocCompactHeightfield();
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
            return failed("out of memory (compact heightfield)");
        // The heightfield is not needed after this, so its memory is returned before the later
        // stages allocate theirs. The pointer is cleared so the destructor does not free it again.
        rcFreeHeightField(solid);
        solid = nullptr;
        return true;
    }

    // Recast sees surfaces, not volumes: the floor inside a tall crate would otherwise come out as a
    // sealed walkable pocket that nearest-point queries snap into. Clear each box's inside; a walkable
    // box keeps the band near its top.
    void carveSolids() {
        // At least two cells, so that rounding to voxels cannot carry a surface across the limit
        // when the climb is tiny.
        const float margin = std::max(s.agentMaxClimb, 2.f * s.cellHeight);
        for (const InputGeometry::SolidVolume& v : geometry.solids_) {
            // Starting below the bottom brings the floor the box stands on into the cleared range.
            const float hmin = v.bottom - margin;
            // For a box from 0 to 3 with a margin of 0.5 and a cellHeight of 0.25, a walkable one
            // is cleared from -0.5 to 2.5 and keeps its top; an obstacle is cleared up to 3.25,
            // top included.
            const float hmax = v.walkableTop ? v.top - margin : v.top + s.cellHeight;
            // A walkable box without height leaves an empty range, and fewer than three outline
            // points enclose nothing.
            if (hmax <= hmin || v.footprint.size() < 3) continue;
            std::vector<float> poly;
            poly.reserve(v.footprint.size() * 3);
            // The y of the outline is ignored by Recast; hmin and hmax alone set the height range.
            for (const glm::vec3& p : v.footprint) poly.insert(poly.end(), {p.x, 0.f, p.z});
            rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(v.footprint.size()), hmin, hmax,
                                 RC_NULL_AREA, *chf);
        }
    }

    // The walkable area kept the agent's radius away from walls and drops.
    bool erode() {
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failed("erosion failed");
        return true;
    }

    // The walkable area cut into regions.
    bool partition() {
        // Stays false for a partition value that no case handles, so such a value fails the build.
        bool ok = false;
        switch (s.partition) {
        case Partition::Watershed:
            // Watershed regions grow from the distance field, so it has to be built first; the
            // monotone method does without it. The 0 is the border size, as there is only one
            // tile.
            ok = rcBuildDistanceField(&ctx, *chf) &&
                 rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case Partition::Monotone:
            ok = rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        }
        if (!ok) return failed("region building failed");
        return true;
    }

    // Each region's outline, simplified.
    bool traceContours() {
        contours = rcAllocContourSet();
        if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
            return failed("contour building failed");
        // Recast does not treat an empty result as a failure. It happens when erosion leaves
        // nothing, for instance on a floor narrower than twice the agent's radius.
        if (contours->nconts == 0) return failed("no walkable surface");
        return true;
    }

    // Convex polygons from the outlines, and the height detail over them.
    bool buildPolygons() {
        pmesh = rcAllocPolyMesh();
        if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh))
            return failed("polygon mesh building failed");
        // The detail mesh samples heights from the compact heightfield, so chf must still be alive
        // here.
        dmesh = rcAllocPolyMeshDetail();
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *dmesh))
            return failed("detail mesh building failed");
        if (pmesh->npolys == 0) return failed("no walkable surface");
        // Detour refers to vertices by 16-bit index, so the count has to stay below this limit.
        if (pmesh->nverts >= 0xffff) return failed("too many vertices for one tile; raise cellSize");
        return true;
    }

    // The polygons as one Detour tile, with a query over it.
    std::unique_ptr<NavMesh::Impl> toDetour() {
        // Recast puts a surface at the top of the voxel it falls in, up to one cellHeight above the real
        // floor; lowering the tile by that much makes floors at multiples of cellHeight (the usual
        // arena) come out exact, and leaves the rest at most one cellHeight low.
        for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= cfg.ch;
        // A polygon without flags never passes the query filter, so null-area polygons cannot be
        // found or crossed.
        for (int i = 0; i < pmesh->npolys; ++i)
            pmesh->flags[i] = pmesh->areas[i] != RC_NULL_AREA ? kWalkFlag : 0;

        // Zeroed first, so optional parts such as off-mesh links are absent. The pointers only
        // borrow from pmesh and dmesh; Detour copies the data into its own block.
        dtNavMeshCreateParams params{};
        params.verts = pmesh->verts;
        params.vertCount = pmesh->nverts;
        params.polys = pmesh->polys;
        params.polyAreas = pmesh->areas;
        params.polyFlags = pmesh->flags;
        params.polyCount = pmesh->npolys;
        params.nvp = pmesh->nvp;
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
        // These three are in world units, unlike the cell counts in cfg.
        params.walkableHeight = s.agentHeight;
        params.walkableRadius = s.agentRadius;
        params.walkableClimb = s.agentMaxClimb;
        rcVcopy(params.bmin, pmesh->bmin);
        rcVcopy(params.bmax, pmesh->bmax);
        // Polygon vertices are stored as cell offsets from bmin, so lowering the bounds lowers
        // them as well. It must match the shift given to the detail vertices above, which hold
        // world heights.
        params.bmin[1] -= cfg.ch;
        params.bmax[1] -= cfg.ch;
        params.cs = cfg.cs;
        params.ch = cfg.ch;
        params.buildBvTree = true;

        unsigned char* data = nullptr;
        int dataSize = 0;
        if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
            failed("Detour could not create the mesh data");
            return nullptr;
        }
        auto impl = std::make_unique<NavMesh::Impl>();
        impl->mesh = dtAllocNavMesh();
        // With DT_TILE_FREE_DATA a successful init hands the data block to the mesh, which frees
        // it when it is destroyed.
        if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
            dtFree(data);  // a failed init leaves the data with us
            failed("Detour mesh init failed");
            return nullptr;
        }
        impl->query = dtAllocNavMeshQuery();
        // The query keeps a pointer to the mesh, so the mesh must be initialized first. On failure
        // the Impl destructor releases both.
        if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kMaxQueryNodes))) {
            failed("Detour query init failed");
            return nullptr;
        }
        // Any flag bit admits a polygon and none excludes it, so area prices alone steer the
        // choice among walkable polygons.
        impl->filter.setIncludeFlags(0xffff);
        impl->filter.setExcludeFlags(0);
        impl->polygonCount = pmesh->npolys;
        // Scratch space sized once for the longest path, so findPath() need not allocate it per
        // call: 512 polygons, and 513 corners of three floats.
        impl->pathPolys.resize(kMaxPathPolys);
        impl->straight.resize(static_cast<std::size_t>(kMaxCorners) * 3);
        return impl;
    }
};

std::unique_ptr<NavMesh> NavMesh::build(const InputGeometry& geometry, const BuildSettings& s,
                                        std::string* error) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshBuild b(geometry, s, error);
    // Short-circuiting stops at the first stage that fails, and the destructor of b frees whatever
    // was made until then.
    if (!(b.configure() && b.selectTriangles() && b.rasterize() && b.compact())) return nullptr;
    // Runs after compact(), whose spans it marks, and before erode(), so that the agent's radius
    // is also kept from the edges of the carved boxes.
    b.carveSolids();
    if (!(b.erode() && b.partition() && b.traceContours() && b.buildPolygons())) return nullptr;
    std::unique_ptr<Impl> impl = b.toDetour();
    if (!impl) return nullptr;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    log::info("nav: built " + std::to_string(impl->polygonCount) + " polygons (" +
              std::to_string(b.cfg.width) + "x" + std::to_string(b.cfg.height) + " cells) in " +
              std::to_string(ms) + " ms");
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl), s));
}

bool NavMesh::findPath(glm::vec3 start, glm::vec3 end, std::vector<glm::vec3>& corners, bool* partial) const {
    // Reset up front, so a false return leaves corners empty and partial false.
    corners.clear();
    if (partial) *partial = false;
    Impl& m = *impl_;
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 s(0.f), e(0.f);
    // Success with ref 0 means "nothing found", so the ref is what counts.
    m.query->findNearestPoly(&start.x, &queryExtents_.x, &m.filter, &startRef, &s.x);
    if (startRef == 0) return false;
    m.query->findNearestPoly(&end.x, &queryExtents_.x, &m.filter, &endRef, &e.x);
    if (endRef == 0) return false;

    int npolys = 0;
    const dtStatus st = m.query->findPath(startRef, endRef, &s.x, &e.x, &m.filter, m.pathPolys.data(),
                                          &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // Detour counts a search that falls short as a success, so the last polygon tells: if it is
    // not the one under the end point, the path is partial.
    const bool isPartial = m.pathPolys[static_cast<std::size_t>(npolys - 1)] != endRef;
    if (isPartial) {
        // The end moves to the point of the last reached polygon closest to it, since the straight
        // path must finish inside the polygons found.
        glm::vec3 closest = e;
        if (dtStatusFailed(m.query->closestPointOnPoly(m.pathPolys[static_cast<std::size_t>(npolys - 1)],
                                                       &e.x, &closest.x, nullptr)))
            return false;
        e = closest;
    }
    int ncorners = 0;
    // Pulls the polygon chain tight into corner points, with the snapped start and end among them.
    // Flags and polygon refs are not wanted, hence the two nulls.
    if (dtStatusFailed(m.query->findStraightPath(&s.x, &e.x, m.pathPolys.data(), npolys, m.straight.data(),
                                                 nullptr, nullptr, &ncorners, kMaxCorners, 0)) ||
        ncorners == 0)
        return false;
    corners.resize(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) {
        // Corner 2 occupies floats 6, 7 and 8.
        const float* p = &m.straight[static_cast<std::size_t>(i) * 3];
        corners[static_cast<std::size_t>(i)] = glm::vec3(p[0], p[1], p[2]);
    }
    if (partial) *partial = isPartial;
    return true;
}

// extents are half sizes of the search box around p; when no polygon lies in it the result is
// empty, not p itself.
std::optional<glm::vec3> NavMesh::nearestPoint(glm::vec3 p, glm::vec3 extents) const {
    dtPolyRef ref = 0;
    glm::vec3 nearest(0.f);
    impl_->query->findNearestPoly(&p.x, &extents.x, &impl_->filter, &ref, &nearest.x);
    if (ref == 0) return std::nullopt;
    return nearest;
}

// The nearest mesh point must agree with p to within 0.001 in XZ. A point 0.02 outside an edge
// still finds the polygon but is refused, because its nearest point lies 0.02 away.
bool NavMesh::isOnMesh(glm::vec3 p, float maxVerticalDistance) const {
    // The search box is kept narrow in XZ. A negative distance is clamped here for the search, and
    // the final height test then returns false.
    const float ext[3] = {0.05f, std::max(maxVerticalDistance, 0.f), 0.05f};
    dtPolyRef ref = 0;
    glm::vec3 nearest(0.f);
    impl_->query->findNearestPoly(&p.x, ext, &impl_->filter, &ref, &nearest.x);
    // Not Detour's "over polygon" flag: it is false on the edge two polygons share.
    return ref != 0 && std::hypot(nearest.x - p.x, nearest.z - p.z) < 1e-3f &&
           std::abs(nearest.y - p.y) <= maxVerticalDistance;
}

void NavMesh::setAreaCost(AreaId area, float cost) {
    assert(area <= kMaxArea && cost > 0.f);
    // Written this way the test also refuses a NaN cost.
    if (area > kMaxArea || !(cost > 0.f)) {
        log::warn("nav: setAreaCost ignored (bad area or cost)");
        return;
    }
    // This changes findPath() on this mesh. An AgentSystem has its own price list, copied when it
    // was created, so an existing one does not notice.
    impl_->filter.setAreaCost(area, cost);
}

float NavMesh::areaCost(AreaId area) const {
    // Zero marks an area out of range; setAreaCost() never stores it as a price.
    return area <= kMaxArea ? impl_->filter.getAreaCost(area) : 0.f;
}

int NavMesh::polygonCount() const {
    return impl_->polygonCount;
}

}  // namespace eng::nav

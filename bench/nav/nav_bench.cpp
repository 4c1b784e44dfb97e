// Navigation: building a 100 x 100 arena's mesh at level load, and 1,000 path queries through
// NavMesh against the same queries made on bare Detour.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include <DetourNavMeshQuery.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_impl.h"

namespace {

using eng::nav::BuildSettings;
using eng::nav::InputGeometry;
using eng::nav::NavMesh;
using eng::nav::Partition;

// 100 x 100 floor, a 70-unit wall across it and 15 crates, three of them turned.
InputGeometry arena() {
    InputGeometry g;
    const glm::quat none(1, 0, 0, 0);
    // Centre y -0.5 with half-height 0.5 puts the floor's top at y = 0, the height the crates and
    // path queries rely on.
    g.addBox({0, -0.5f, 0}, {50, 0.5f, 50}, none, true);
    // Spans x from -40 to 30, which leaves a 10-unit gap at one end of the floor and a 20-unit gap
    // at the other.
    g.addBox({-5, 1.5f, 0}, {35, 1.5f, 0.5f}, none, false);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-42.f, 42.f), size(1.f, 4.f), angle(0.f, 1.5f);
    for (int i = 0; i < 15; ++i) {
        glm::vec3 c(pos(rng), 0.f, pos(rng));
        // A centre at z = -5 moves to 7 and one at 5 moves to 17, so shifted crates land between 6
        // and 18.
        if (std::abs(c.z) < 6.f) c.z += 12.f;  // keep the wall's ends open
        const glm::vec3 half(size(rng), 1.f, size(rng));
        c.y = half.y;
        // Only i = 0, 5 and 10 draw an angle, so changing this condition also shifts the random
        // numbers used by later crates.
        const glm::quat rot = (i % 5 == 0) ? glm::angleAxis(angle(rng), glm::vec3(0, 1, 0)) : none;
        g.addBox(c, half, rot, false);
    }
    return g;
}

const char* name(Partition p) {
    switch (p) {
    case Partition::Watershed: return "watershed";
    case Partition::Monotone: return "monotone";
    }
    return "?";
}

void BM_BuildArena(benchmark::State& state) {
    eng::log::setConsoleEnabled(false);
    const InputGeometry g = arena();
    BuildSettings s;
    // Benchmark arguments are integers, so the cell size travels in hundredths: 30 becomes 0.3.
    s.cellSize = static_cast<float>(state.range(0)) / 100.f;
    s.partition = static_cast<Partition>(state.range(1));
    int polys = 0;
    // The mesh is a local of the loop body, so each timing includes destroying it as well as
    // building it.
    for (auto _ : state) {
        auto mesh = NavMesh::build(g, s);
        if (!mesh) {
            state.SkipWithError("build failed");
            return;
        }
        polys = mesh->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polys"] = polys;
    state.SetLabel(std::string("cs ") + std::to_string(s.cellSize).substr(0, 4) + " " + name(s.partition));
}
BENCHMARK(BM_BuildArena)
    ->ArgsProduct({{30, 40, 50},
                   {static_cast<int>(Partition::Watershed), static_cast<int>(Partition::Monotone)}})
    ->Unit(benchmark::kMillisecond);

// Mesh and query pairs shared by both path benchmarks, so their times and corner counts refer to
// the same work.
struct PathFixture {
    std::unique_ptr<NavMesh> mesh;
    std::vector<std::pair<glm::vec3, glm::vec3>> queries;

    PathFixture() {
        eng::log::setConsoleEnabled(false);
        mesh = NavMesh::build(arena(), BuildSettings{});
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-48.f, 48.f);
        auto onMesh = [&] {
            for (;;) {
                // An empty result means no mesh lies within the small search box, for example
                // inside a crate's footprint, so another random position is tried.
                if (auto p = mesh->nearestPoint({pos(rng), 0.f, pos(rng)}, {0.5f, 1.f, 0.5f})) return *p;
            }
        };
        while (queries.size() < 1000) queries.emplace_back(onMesh(), onMesh());
    }
    static PathFixture& get() {
        // Built on the first call, which both benchmarks make before their timed loops, then
        // reused.
        static PathFixture f;
        return f;
    }
};

void BM_Paths_NavMesh(benchmark::State& state) {
    PathFixture& f = PathFixture::get();
    std::vector<glm::vec3> corners;
    std::size_t total = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : f.queries) {
            f.mesh->findPath(a, b, corners);
            total += corners.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["corners/query"] =
        static_cast<double>(total) / static_cast<double>(state.iterations() * f.queries.size());
}
BENCHMARK(BM_Paths_NavMesh)->Unit(benchmark::kMillisecond);

void BM_Paths_BareDetour(benchmark::State& state) {
    PathFixture& f = PathFixture::get();
    const eng::nav::NavMesh::Impl& impl = f.mesh->impl();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(impl.mesh, 2048);
    const dtQueryFilter& filter = impl.filter;
    const glm::vec3 ext = f.mesh->queryExtents();
    std::vector<dtPolyRef> polys(512);
    // A path of 512 polygons crosses at most 511 shared edges; with the start and end that is 513
    // corners of three floats each.
    std::vector<float> straight(513 * 3);
    std::size_t total = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : f.queries) {
            dtPolyRef sref = 0, eref = 0;
            float s[3], e[3];
            query->findNearestPoly(&a.x, &ext.x, &filter, &sref, s);
            query->findNearestPoly(&b.x, &ext.x, &filter, &eref, e);
            // A reference stays 0 when no polygon is in range. The skipped query adds no corners
            // but still counts in the average's divisor.
            if (!sref || !eref) continue;
            int n = 0;
            query->findPath(sref, eref, s, e, &filter, polys.data(), &n, 512);
            if (n == 0) continue;
            // When the goal can't be reached, or the path is cut at 512 polygons, the corridor
            // stops short of eref. The end point is then pulled onto its last polygon so the
            // straight path finishes inside the corridor.
            if (polys[static_cast<std::size_t>(n - 1)] != eref)
                query->closestPointOnPoly(polys[static_cast<std::size_t>(n - 1)], e, e, nullptr);
            int ns = 0;
            query->findStraightPath(s, e, polys.data(), n, straight.data(), nullptr, nullptr, &ns, 513, 0);
            total += static_cast<std::size_t>(ns);
        }
        benchmark::DoNotOptimize(total);
    }
    dtFreeNavMeshQuery(query);
    // The total grows over all iterations, so it is divided by iterations times queries: 3
    // iterations of 1,000 pairs divide by 3,000.
    state.counters["corners/query"] =
        static_cast<double>(total) / static_cast<double>(state.iterations() * f.queries.size());
}
BENCHMARK(BM_Paths_BareDetour)->Unit(benchmark::kMillisecond);

}  // namespace

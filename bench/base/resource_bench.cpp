// The per-pass work of the emitter geometries and the packing of model
// geometry: nothing here may allocate per pass, and packing is linear in the
// vertices packed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/resource/particlegeometry.h"
#include "base/resource/polygonemittergeometry.h"
#include "base/resource/tightpackedgeometry.h"
#include "bench/peerrun.h"

namespace {

void particleFills(benchmark::State& state)
{
    cParticleGeometry geometry;
    std::vector<Vector4> values(cParticleGeometry::CAPACITY, Vector4(1, 2, 3, 4));
    std::vector<float> angles(cParticleGeometry::CAPACITY, 0.5f);
    for (auto _ : state) {
        geometry.setPositions(40, 30, values.data());
        geometry.setScales(40, 30, values.data());
        geometry.setColors(40, 30, values.data());
        geometry.setZRotations(40, 30, angles.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(particleFills);

void ribbonUpdate(benchmark::State& state)
{
    auto geometry = std::make_unique<cPolygonEmitterGeometry>();
    // Five strips of 98 points each around the ring.
    for (uint32_t i = 0; i < cPolygonEmitterGeometry::RING_POINTS; ++i) {
        const uint32_t k = i % 100;
        const float marker = k == 0 ? cPolygonEmitterGeometry::START : k == 99 ? cPolygonEmitterGeometry::END : 0.0f;
        geometry->ringPositions[i] = marker != 0.0f ? Vector4(marker, marker, marker, marker) : Vector4(float(i), 0, 0, 0);
        geometry->ringNormals[i] = Vector4(0, 0, 1, 0);
    }
    for (auto _ : state) {
        geometry->update();
        benchmark::DoNotOptimize(geometry->nVertexUsed);
    }
}
BENCHMARK(ribbonUpdate);

// Eight surfaces of one layout (positions and normals), in triangles.
std::vector<std::unique_ptr<cKmfGeometryTightPacked>> makeSurfaces(uint32_t nVertex)
{
    std::vector<std::unique_ptr<cKmfGeometryTightPacked>> surfaces;
    for (int s = 0; s < 8; ++s) {
        auto g = std::make_unique<cKmfGeometryTightPacked>();
        for (uint32_t v = 0; v < nVertex; ++v) {
            g->setVertexPosition(v, float(v), 0, float(s));
            g->addVertexNormal(v, 0, 1, 0);
        }
        for (uint32_t t = 0; t + 2 < nVertex; t += 3) {
            const uint32_t tri = g->addTriangle();
            for (uint32_t c = 0; c < 3; ++c) g->addVertexToTriangle(tri, c, t + c);
        }
        surfaces.push_back(std::move(g));
    }
    return surfaces;
}

void packSurfaces(benchmark::State& state)
{
    const uint32_t nVertex = uint32_t(state.range(0));
    std::vector<std::unique_ptr<cKmfGeometryTightPacked>> surfaces;
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass's surfaces, and the packed layout they shared, go
        // untimed: what is measured is the packing.
        surfaces.clear();
        surfaces = makeSurfaces(nVertex);
        state.ResumeTiming();
        for (auto& g : surfaces) g->preload();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 8 * nVertex);
}
BENCHMARK(packSurfaces)->Arg(1000)->Arg(10000);

// Eight surfaces of n and of ten times n vertices packed in turn, so that
// both see the same machine load; the figure is one turn's packing in
// microseconds, the surfaces being made and dropped outside it.
void packScaling(benchmark::State& state)
{
    const uint32_t n = uint32_t(state.range(0));
    auto turn = [](uint32_t nVertex) {
        std::vector<std::unique_ptr<cKmfGeometryTightPacked>> surfaces = makeSurfaces(nVertex);
        const double start = peerrun::now();
        for (auto& g : surfaces) g->preload();
        benchmark::ClobberMemory();
        return peerrun::now() - start;
    };
    peerrun::alternate(
        state, "surface packing, 8 surfaces of " + std::to_string(n) + " -> " + std::to_string(10 * n) + " vertices",
        "us", false, [&] { return turn(10 * n); }, [&] { return turn(n); }, [](double s) { return s * 1e6; });
}
BENCHMARK(packScaling)->Arg(1000)->Iterations(201)->UseManualTime();

} // namespace

PEERRUN_MAIN("10 x", "1 x")

// Reading model files, per triangle: OBJ (our reader), GLB (tinygltf) and Collada (assimp), each
// a closed torus of about 10k and 1M triangles with normals and UVs, read from a file the bench
// writes once (warm: the file is in the page cache, so this is parsing, not the disk). Then
// saberduel-slice as a whole process (start, read, cut, write both pieces) on a 1.3M-triangle
// torus, OBJ in and out and GLB in and out.
// Counter "per_tri": wall time per triangle.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "model/TestCollada.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"
#include "platform/model/ModelWriter.h"

using namespace sd;

namespace {

namespace fs = std::filesystem;

// A torus of 2 * k * k triangles (radii 1 and 0.3), with normals and UVs.
model::FlatMesh Torus(int k) {
    model::FlatMesh m;
    const float tau = 6.28318530718f;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const float u = tau * static_cast<float>(i) / static_cast<float>(k);
            const float v = tau * static_cast<float>(j) / static_cast<float>(k);
            const Vec3 ring(std::cos(u), 0, std::sin(u));
            const Vec3 n = std::cos(v) * ring + Vec3(0, std::sin(v), 0);
            m.positions.push_back(ring + 0.3f * n);
            m.normals.push_back(n);
            m.uvs[0].push_back(Vec2(static_cast<float>(i) / static_cast<float>(k),
                                    static_cast<float>(j) / static_cast<float>(k)));
        }
    std::vector<std::uint32_t> tris;
    auto at = [k](int i, int j) { return static_cast<std::uint32_t>((i % k) * k + (j % k)); };
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            tris.insert(tris.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                     at(i + 1, j + 1), at(i + 1, j)});
    m.submeshes.push_back(std::move(tris));
    m.submeshMaterials.push_back(-1);
    return m;
}

fs::path Folder() {
    static const fs::path d = [] {
        fs::path p = fs::temp_directory_path() / ("sd_model_bench_" + std::to_string(::getpid()));
        fs::create_directories(p);
        return p;
    }();
    return d;
}

// The file for one format and size, written on first use.
std::string FileFor(const std::string& ext, int k) {
    static std::map<std::string, std::string> made;
    const std::string key = ext + std::to_string(k);
    if (auto it = made.find(key); it != made.end())
        return it->second;
    const std::string path = (Folder() / ("torus" + std::to_string(k) + "." + ext)).string();
    const model::FlatMesh m = Torus(k);
    bool ok;
    if (ext == "dae") {
        model::testing::ColladaMesh c;
        c.positions = m.positions;
        c.triangles = m.submeshes[0];
        ok = model::testing::WriteCollada(path, c);
    } else {
        ok = model::WriteFlatMesh(path, m).ok();
    }
    if (!ok) {
        std::fprintf(stderr, "model_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return made[key] = path;
}

void Read(benchmark::State& state, const std::string& ext, int k) {
    const std::string path = FileFor(ext, k);
    std::size_t triangles = 0;
    for (auto _ : state) {
        Result<model::ModelData> r = model::ReadModel(path, {.axes = model::Axes::File});
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        triangles = 0;
        for (const auto& p : r->meshes.at(0).primitives) triangles += p.indices.size() / 3;
        benchmark::DoNotOptimize(r->meshes.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["per_tri"] = benchmark::Counter(
        static_cast<double>(triangles),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#ifdef SD_SLICE_TOOL
void WholeTool(benchmark::State& state, const std::string& ext, int k) {
    const std::string in = FileFor(ext, k);
    const std::string cmd = std::string("\"") + SD_SLICE_TOOL + "\" " + in +
                            " --normal 0.3,1,0.2 --point 0,0.05,0 --out-pos " +
                            (Folder() / ("pos." + ext)).string() + " --out-neg " +
                            (Folder() / ("neg." + ext)).string() + " >/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("saberduel-slice failed");
            return;
        }
    }
    state.counters["triangles"] = 2.0 * k * k;
    state.counters["per_tri"] = benchmark::Counter(
        2.0 * k * k, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // k = 71: 10,082 triangles; k = 707: 999,698; k = 806: 1,299,272.
    for (const char* ext : {"obj", "glb", "dae"})
        for (int k : {71, 707}) {
            auto* b = benchmark::RegisterBenchmark(
                (std::string("read/") + ext + "/" + std::to_string(2 * k * k)).c_str(),
                [ext, k](benchmark::State& s) { Read(s, ext, k); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (k > 100)
                b->Iterations(3);
        }
#ifdef SD_SLICE_TOOL
    for (const char* ext : {"obj", "glb"})
        benchmark::RegisterBenchmark((std::string("saberduel-slice/") + ext + "/1299272").c_str(),
                                     [ext](benchmark::State& s) { WholeTool(s, ext, 806); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    return 0;
}

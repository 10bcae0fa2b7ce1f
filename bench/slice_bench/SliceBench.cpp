// Times one cut through the middle of closed meshes of 1k, 10k, 100k and 1M triangles (an
// icosphere, a wavy flower-section sphere with a long non-convex outline, and four skinned
// capsules with four bone influences per vertex):
//   warm       the slicing core's mesh job (division, caps, rebinding, invisible bones) on a
//              long-lived copy and target cut again and again, as in the game
//   cold       the first cut of a freshly built copy and target
//   pieces     a warm cut and both pieces as plain arrays (`GeneratePartialMesh` of each side)
//   floor      copying the mesh's vertex and index arrays once (the memory-bandwidth floor)
//   reference  the reference cut in tests/slicing/support
// and checks that the core and the reference cut give identical output, also after the core's
// copy was cut again and again (the steady state the timing measures).
// Usage: slice_bench [--quick] [--max-triangles N] [--filter TEXT] [--phases] [--runs N]
//        slice_bench --stacked [--runs N] [--copies N]  (caps over 200 to 4,000 coincident
//        outlines; --copies: that one row only, for profiling it alone)
// (--phases: only the fast cut, steady state, with the median time of each of its phases; for
// profiling without the reference cut's time in the picture; --runs: timed fast cuts per case)
// (--filter: only the cases whose "mesh/triangles$", e.g. "icosphere/10000$", contains TEXT;
// "wavy" selects one mesh, "/10000$" one size)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"
#include "slicing/support/MeshCompare.h"
#include "slicing/support/ReferenceSliceTarget.h"
#include "slicing/support/TestMeshes.h"

using namespace sd;
using namespace sd::slicing;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Case {
    std::string name;
    MeshArrays mesh;
    std::optional<std::vector<BoneId>> bones;
    PoseSnapshot pose;
    SlicePlane plane;
    std::unordered_map<BoneId, int> mapedBones;
    int boneSliceIndex = 0;
};

// A mesh copy as the slicer holds it (built once, with room to grow), posed.
SmMeshDatas MakeCopy(const Case& c) {
    std::vector<MaterialId> materials(c.mesh.submeshes.size(), 7);
    SmMeshDatas d(c.mesh, 1, materials, c.bones);
    if (c.bones) {
        // This cut's clones, as SeparateBones registers them.
        std::vector<BoneId> clones;
        for (std::size_t i = 0; i < c.bones->size(); ++i) clones.push_back(5000 + i);
        std::unordered_map<BoneId, int> map;
        d.AddNewBones(*c.bones, clones, map);
    }
    d.SetLtoWMatrix(c.pose);
    return d;
}

template <typename Target>
void Configure(Target& t, const Case& c) {
    t.plane = c.plane;
    t.nowCapMode = CapMode::ONLY_ADD_LOOP;
    t.capMaterial = 9;
    t.mapedBones = c.mapedBones;
    t.boneSliceIndex = c.boneSliceIndex;
}

double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Steady state, as in the game: one long-lived mesh copy and target, cut again and again. Before
// each timed cut the copy is reset to the uncut mesh by assignment (outside the timing), which
// keeps every array's capacity, so the cut touches no fresh pages; the target keeps its scratch.
template <typename Target>
class WarmCutter {
public:
    WarmCutter(const Case& c, const SmMeshDatas& base) : base_(base), data_(base) {
        Configure(target, c);
        Cut();  // warms the buffers
    }
    // One timed cut (milliseconds).
    double Cut() {
        data_ = base_;
        const auto a = Clock::now();
        target.SliceMesh(data_);
        benchmark::ClobberMemory();
        return Ms(a, Clock::now());
    }
    // One timed cut followed by both pieces as plain arrays (milliseconds).
    double CutAndPieces() {
        data_ = base_;
        const auto a = Clock::now();
        target.SliceMesh(data_);
        MeshArrays p = data_.GeneratePartialMesh(data_.posPoints, data_.posTriangles);
        MeshArrays n = data_.GeneratePartialMesh(data_.negPoints, data_.negTriangles);
        benchmark::DoNotOptimize(p.positions.data());
        benchmark::DoNotOptimize(n.positions.data());
        benchmark::ClobberMemory();
        return Ms(a, Clock::now());
    }
    const SmMeshDatas& Data() const { return data_; }
    Target target;

private:
    const SmMeshDatas& base_;
    SmMeshDatas data_;
};

// The fast cut alone, steady state as in WarmCutter, with the median of each phase.
void PrintPhases(const Case& c, const SmMeshDatas& base, int runs) {
    WarmCutter<SliceTarget> cutter(c, base);
    const CutReport& r = cutter.target.lastCut;
    std::vector<double> total, classify, section, caps, bones;
    for (int i = 0; i < runs; ++i) {
        total.push_back(cutter.Cut());
        classify.push_back(r.classifyMs);
        section.push_back(r.sectionMs);
        caps.push_back(r.capsMs);
        bones.push_back(r.bonesMs);
    }
    std::printf(
        "%-17s %9zu tris %6d cut edges | total %8.3f ms | classify %8.3f | section %8.3f | "
        "caps %8.3f | bones %8.3f\n",
        c.name.c_str(), c.mesh.TriangleCount(), r.cutEdges, Median(total), Median(classify),
        Median(section), Median(caps), Median(bones));
}

// The first cut of a freshly built mesh copy and target (its lists still untouched memory).
double TimeCold(const Case& c, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        SmMeshDatas d = MakeCopy(c);
        SliceTarget t;
        Configure(t, c);
        const auto a = Clock::now();
        t.SliceMesh(d);
        benchmark::ClobberMemory();
        ms.push_back(Ms(a, Clock::now()));
    }
    return Median(ms);
}

// Copying every vertex and index array of the mesh once, into arrays that already have the room.
struct Arrays {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<Vec4> tg;
    std::vector<BoneWeight> bw;
    std::vector<std::vector<std::int32_t>> sm;
    void From(const SmMeshDatas& d) {
        v = d.Vertices;
        n = d.Normals;
        uv = d.UV;
        tg = d.Tangents;
        bw = d.BoneWeights;
        sm = d.SubMeshes;
    }
};

// Copies of the arrays into arrays that already have the room (pure bandwidth, the floor).
class WarmCopier {
public:
    explicit WarmCopier(const SmMeshDatas& d) : src_(d) { dst_.From(d); }
    double Copy() {
        const auto a = Clock::now();
        dst_.From(src_);
        benchmark::DoNotOptimize(dst_.v.data());
        benchmark::ClobberMemory();
        return Ms(a, Clock::now());
    }

private:
    const SmMeshDatas& src_;
    Arrays dst_;
};

Case Icosphere(int triangles) {
    Case c;
    const int f = std::max(1, static_cast<int>(std::lround(std::sqrt(triangles / 20.0))));
    c.mesh = testing::Icosphere(f);
    std::mt19937_64 rng(1);
    testing::AddAttributes(c.mesh, 1 | 8 | 128, rng);  // normals, uv, tangents: a game mesh
    c.name = "icosphere";
    c.plane = SlicePlane::FromNormalAndPoint({0.3f, 1.0f, 0.2f}, {0.0f, 0.01f, 0.0f});
    return c;
}

Case Wavy(int triangles) {
    Case c;
    const int f = std::max(1, static_cast<int>(std::lround(std::sqrt(triangles / 20.0))));
    // Ripples a 10k-triangle sphere still resolves (some six edges per wavelength), so that every
    // size cuts the same surface: finer ripples would be noise to the coarse meshes, with far more
    // cut edges per triangle than the fine ones, and the sizes would no longer compare.
    c.mesh = testing::WavySphere(f, 12, 0.3f, 20.0f, 0.2f);
    std::mt19937_64 rng(2);
    testing::AddAttributes(c.mesh, 1 | 8 | 128, rng);
    c.name = "wavy sphere";
    c.plane = SlicePlane::FromNormalAndPoint({0.0f, 1.0f, 0.0f}, {0.0f, 0.003f, 0.0f});
    return c;
}

Case Capsules(int triangles) {
    Case c;
    // Four capsules of 2 * lon * rows triangles each.
    const int rows = std::max(4, static_cast<int>(std::lround(std::sqrt(triangles / 16.0))));
    const int lon = std::max(3, static_cast<int>(std::lround(triangles / (8.0 * rows))));
    const int latPerCap = std::max(1, rows / 3);
    const int rings = std::max(1, rows - 2 * latPerCap + 1);
    testing::SkinnedMesh s = testing::CapsuleChain(4, lon, latPerCap, rings, 10.0f);
    c.mesh = std::move(s.mesh);
    std::mt19937_64 rng(3);
    testing::AddAttributes(c.mesh, 1 | 8 | 128, rng);
    c.bones = s.bones;
    c.pose = s.pose;
    c.name = "skinned capsules";
    for (std::size_t i = 0; i < s.bones.size(); ++i)
        c.mapedBones[s.bones[i]] = static_cast<int>(s.bones.size() + i);
    c.boneSliceIndex = static_cast<int>(s.bones.size());
    c.pose.boneLocalToWorld.resize(2 * s.bones.size(), Mat4(1.0f));
    for (std::size_t i = 0; i < s.bones.size(); ++i)
        c.pose.boneLocalToWorld[s.bones.size() + i] = s.pose.boneLocalToWorld[i];
    // Through the middle of the chain, across the second joint (two capsules overlap there).
    c.plane = SlicePlane::FromNormalAndPoint({0.1f, 1.0f, 0.05f}, {0.0f, 1.95f, 0.0f});
    return c;
}

// `copies` copies of one small sphere at the same place, cut through the middle: as many
// coincident outlines, whose loop points all share their positions. Prints the cap phase.
void PrintStacked(const std::vector<int>& counts, int runs) {
    const MeshArrays one = testing::Icosphere(4);
    std::printf("\nstacked copies of one %zu-triangle sphere, cut through the middle\n",
                one.TriangleCount());
    std::printf("%7s %9s %5s | %9s %9s | %s\n", "copies", "triangles", "loops", "caps ms",
                "total ms", "caps / caps of the first row");
    double firstCaps = 0;
    for (const int copies : counts) {
        Case c;
        c.mesh = testing::Merge(std::vector<MeshArrays>(static_cast<std::size_t>(copies), one));
        c.name = "stacked";
        c.plane = SlicePlane::FromNormalAndPoint({0.3f, 1.0f, 0.2f}, {0.0f, 0.01f, 0.0f});
        const SmMeshDatas base = MakeCopy(c);
        WarmCutter<SliceTarget> cutter(c, base);
        std::vector<double> total, caps;
        for (int i = 0; i < runs; ++i) {
            total.push_back(cutter.Cut());
            caps.push_back(cutter.target.lastCut.capsMs);
        }
        const double capsMs = Median(caps);
        if (firstCaps == 0)
            firstCaps = capsMs;
        std::printf("%7d %9zu %5d | %9.3f %9.3f | %.1f\n", copies, c.mesh.TriangleCount(),
                    cutter.target.lastCut.loops, capsMs, Median(total), capsMs / firstCaps);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false, phases = false, stacked = false;
    int runs = 0, copies = 0;
    long maxTriangles = 1'000'000;
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--quick"))
            quick = true;
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--phases"))
            phases = true;
        if (!std::strcmp(argv[i], "--stacked"))
            stacked = true;
        if (!std::strcmp(argv[i], "--copies") && i + 1 < argc)
            copies = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--max-triangles") && i + 1 < argc)
            maxTriangles = std::atol(argv[++i]);
        if (!std::strcmp(argv[i], "--filter") && i + 1 < argc)
            filter = argv[++i];
    }
    if (stacked) {
        const std::vector<int> rows =
            copies ? std::vector<int>{copies} : std::vector<int>{200, 500, 1'000, 2'000, 4'000};
        PrintStacked(rows, runs ? runs : quick ? 1 : 5);
        return 0;
    }
    std::printf(
        "warm: the core's mesh job (SliceMesh) on a long-lived copy cut again, median\n"
        "cold: the first cut of a freshly built copy and target\n"
        "pieces: a warm cut and both pieces as plain arrays (GeneratePartialMesh of each side)\n"
        "floor: the vertex and index arrays copied once into arrays with room (bandwidth floor)\n"
        "reference: the reference cut (tests/slicing/support), warm\n"
        "identical: core and reference outputs equal to the bit\n\n");
    std::printf("%-17s %9s %7s %5s | %8s %8s %8s %8s | %6s %6s %6s %6s | %9s %7s | %s\n", "mesh",
                "triangles", "cutEdg", "loops", "warm ms", "cold ms", "pieces", "floor ms", "w/flr",
                "c/w", "p/flr", "ns/tri", "ref ms", "ref/w", "identical");
    const std::vector<std::pair<std::string, std::function<Case(int)>>> makers = {
        {"icosphere", Icosphere}, {"wavy sphere", Wavy}, {"skinned capsules", Capsules}};
    for (const auto& [meshName, make] : makers) {
        for (int n : {1'000, 10'000, 100'000, 1'000'000}) {
            if (n > maxTriangles)
                continue;
            if (!filter.empty() &&
                (meshName + "/" + std::to_string(n) + "$").find(filter) == std::string::npos)
                continue;
            const Case c = make(n);
            const SmMeshDatas base = MakeCopy(c);
            const std::size_t tris = c.mesh.TriangleCount();
            const int fastRuns = runs           ? runs
                                 : quick        ? 3
                                 : n <= 10'000  ? 201
                                 : n <= 100'000 ? 31
                                                : 11;
            const int refRuns = quick ? 1 : (n <= 10'000 ? 21 : 3);

            if (phases) {
                PrintPhases(c, base, fastRuns);
                continue;
            }
            // Outputs must agree, to the bit.
            SmMeshDatas a = MakeCopy(c), b = MakeCopy(c);
            SliceTarget fast;
            Configure(fast, c);
            reference::ReferenceSliceTarget ref;
            Configure(ref, c);
            fast.SliceMesh(a);
            const auto l0 = Clock::now();
            ref.SliceMesh(b);
            const double firstReference = Ms(l0, Clock::now());
            const std::string diff = testing::DiffMeshDatas(a, fast.scratch, b, ref.scratch);
            const bool same = diff.empty() && fast.posInvisibleBones == ref.posInvisibleBones &&
                              fast.negInvisibleBones == ref.negInvisibleBones;

            // The fast cut, the reference one and the copy take turns, so that all three see the
            // same state of a shared machine (its speed drifts by tens of percent over seconds).
            // The fast cut runs more often than the reference one: the median of each block.
            WarmCutter<SliceTarget> warmFast(c, base);
            std::optional<WarmCutter<reference::ReferenceSliceTarget>> warmRef;
            if (refRuns > 1)
                warmRef.emplace(c, base);
            WarmCopier copier(base);
            std::vector<double> fastTimes, refTimes, copyTimes;
            const int rounds = std::max(1, refRuns);
            const int perRound = std::max(1, (fastRuns + rounds - 1) / rounds);
            for (int r = 0; r < rounds; ++r) {
                // Each in a block of back-to-back runs, as a long-lived copy is cut in the game
                // (the block's first run after the others finds colder caches on a small mesh).
                if (warmRef)
                    refTimes.push_back(warmRef->Cut());
                for (int k = 0; k < perRound; ++k) fastTimes.push_back(warmFast.Cut());
                for (int k = 0; k < perRound; ++k) copyTimes.push_back(copier.Copy());
            }
            const double fastMs = Median(fastTimes);
            const double refMs = warmRef ? Median(refTimes) : firstReference;
            const double copyMs = Median(copyTimes);
            const std::string warmDiff =
                testing::DiffMeshDatas(warmFast.Data(), warmFast.target.scratch, b, ref.scratch);
            const bool warmSame = warmDiff.empty() &&
                                  warmFast.target.posInvisibleBones == ref.posInvisibleBones &&
                                  warmFast.target.negInvisibleBones == ref.negInvisibleBones;
            const double coldMs = TimeCold(c, std::max(3, fastRuns / 4));
            std::vector<double> pieceTimes;
            for (int k = 0; k < std::max(3, fastRuns / 2); ++k)
                pieceTimes.push_back(warmFast.CutAndPieces());
            const double piecesMs = Median(pieceTimes);
            std::printf(
                "%-17s %9zu %7d %5d | %8.3f %8.3f %8.3f %8.3f | %6.2f %6.2f %6.2f %6.2f | %9.2f "
                "%7.1f | %s\n",
                c.name.c_str(), tris, fast.lastCut.cutEdges, fast.lastCut.loops, fastMs, coldMs,
                piecesMs, copyMs, fastMs / copyMs, coldMs / fastMs, piecesMs / copyMs,
                1e6 * fastMs / tris, refMs, refMs / fastMs,
                !same       ? ("NO: " + diff).c_str()
                : !warmSame ? ("NO after repeated cuts: " + warmDiff).c_str()
                            : "yes");
            std::fflush(stdout);
        }
    }
    return 0;
}

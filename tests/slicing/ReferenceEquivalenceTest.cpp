// The slicing core against the reference cut in tests/slicing/support: identical output, to the
// bit, on many small random meshes and planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "SliceTestUtil.h"
#include "slicing/core/CapClipping.h"
#include "slicing/support/MeshCompare.h"
#include "slicing/support/ReferenceSliceTarget.h"

namespace sd::slicing::testing {
namespace {

Mat4 RandomTRS(std::mt19937_64& rng, float scaleSpread) {
    std::uniform_real_distribution<float> U(-1.0f, 1.0f);
    const Vec3 axis = glm::normalize(Vec3(U(rng), U(rng), U(rng)) + Vec3(0.0f, 0.01f, 0.0f));
    const Vec3 s(1.0f + scaleSpread * U(rng), 1.0f + scaleSpread * U(rng),
                 1.0f + scaleSpread * U(rng));
    return glm::translate(Mat4(1.0f), Vec3(U(rng), U(rng), U(rng))) *
           glm::rotate(Mat4(1.0f), 3.0f * U(rng), axis) * glm::scale(Mat4(1.0f), s);
}

CutCase MakeRandomCase(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    auto I = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    CutCase c;
    MeshArrays m;
    std::optional<SkinnedMesh> chain;
    bool axisPlane = false;
    const int kind = I(0, 7);
    switch (kind) {
        case 0:
            m = UvSphere(I(3, 10), I(2, 7), U(rng) < 0.5f);
            c.convex = true;
            c.what = "uv sphere";
            break;
        case 1:
            m = Torus(I(4, 10), I(3, 6), 1.0f, 0.2f + 0.5f * U(rng));
            c.what = "torus";
            break;
        case 2: {
            std::vector<MeshArrays> parts;
            const int n = I(2, 3);
            for (int i = 0; i < n; ++i) {
                MeshArrays s = UvSphere(I(3, 7), I(2, 5), U(rng) < 0.3f);
                TransformMesh(s, glm::translate(Mat4(1.0f), Vec3(2.5f * i, U(rng), U(rng))) *
                                     glm::scale(Mat4(1.0f), Vec3(0.5f + U(rng))));
                parts.push_back(s);
            }
            m = Merge(parts);
            c.what = "several spheres";
            break;
        }
        case 3: {
            if (U(rng) < 0.5f) {
                m = OpenPatch(I(1, 6), I(1, 6), 0.5f, rng);
                c.what = "open patch";
            } else {
                // A sphere with some triangles removed: open outlines.
                m = UvSphere(I(4, 9), I(3, 6), false);
                auto& t = m.submeshes[0];
                std::vector<std::uint32_t> kept;
                for (std::size_t k = 0; k + 2 < t.size(); k += 3)
                    if (U(rng) > 0.15f)
                        kept.insert(kept.end(), {t[k], t[k + 1], t[k + 2]});
                t = kept;
                c.what = "holed sphere";
            }
            break;
        }
        case 4:
            m = GridBox(I(1, 4), I(1, 4), I(1, 4));
            axisPlane = true;
            c.convex = true;
            c.what = "grid box, plane through vertices";
            break;
        case 5:
            m = WavySphere(I(2, 5), I(3, 7), 0.2f + 0.3f * U(rng), 3.0f + 6.0f * U(rng),
                           0.2f * U(rng));
            c.what = "wavy sphere";
            break;
        case 6:
            m = Icosphere(I(1, 4));
            c.convex = true;
            c.what = "icosphere";
            break;
        default: {
            chain = CapsuleChain(I(2, 3), I(3, 8), I(1, 3), I(1, 3), 20.0f * U(rng));
            m = chain->mesh;
            c.what = "skinned capsule chain";
            break;
        }
    }
    const unsigned mask = static_cast<unsigned>(I(0, 255));
    AddAttributes(m, mask, rng);
    SplitSubmeshes(m, I(1, 3), rng);

    // Skin it (two bone layouts), or place it by a root matrix.
    PoseSnapshot pose;
    std::optional<std::vector<BoneId>> bones;
    const bool skinned = chain.has_value() || (!axisPlane && U(rng) < 0.4f);
    if (chain) {
        pose = chain->pose;
        bones = chain->bones;
    } else if (skinned) {
        SkinnedMesh s = SkinRandomly(std::move(m), I(1, 7), rng);
        m = std::move(s.mesh);
        pose = s.pose;
        bones = s.bones;
        c.what += ", skinned";
        c.convex = false;  // random skinning bends it
    } else if (!axisPlane) {
        pose.rootLocalToWorld = RandomTRS(rng, 0.5f);
    }
    std::optional<std::vector<MaterialId>> materials;
    if (U(rng) < 0.7f) {
        materials.emplace();
        for (std::size_t s = 0; s < m.submeshes.size(); ++s) materials->push_back(77 + s);
    }
    c.data = SmMeshDatas(std::move(m), 5, materials, bones);
    if (skinned) {
        // Hidden bones from an earlier cut, then this cut's clones of the rest.
        auto& B = *c.data.Bones;
        for (auto& b : B)
            if (U(rng) < 0.1f)
                b = kNoBone;
        std::vector<BoneId> old, clones;
        for (BoneId b : B)
            if (b != kNoBone)
                old.push_back(b);
        for (std::size_t i = 0; i < old.size(); ++i) clones.push_back(9000 + i);
        if (!old.empty() && U(rng) < 0.3f)
            old.pop_back();  // one bone without a clone
        c.boneSliceIndex = static_cast<int>(B.size());
        c.data.AddNewBones(old, std::vector<BoneId>(clones.begin(), clones.begin() + old.size()),
                           c.mapedBones);
        pose.boneLocalToWorld.resize(B.size(), Mat4(1.0f));
    }
    c.data.SetLtoWMatrix(pose);

    // The plane: through a random vertex-ish point inside the bounds, or axis-aligned on the grid.
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& p : c.data.VerticesWorldPos) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    if (axisPlane) {
        const int axis = I(0, 2);
        Vec3 n(0.0f);
        n[axis] = U(rng) < 0.5f ? 1.0f : -1.0f;
        Vec3 p(0.0f);
        p[axis] = static_cast<float>(I(0, static_cast<int>(hi[axis])));
        c.plane = SlicePlane::FromNormalAndPoint(n, p);
    } else {
        std::normal_distribution<float> G;
        Vec3 n(G(rng), G(rng), G(rng));
        if (U(rng) < 0.15f)
            n = Vec3(0.0f, U(rng) < 0.5f ? -1.0f : 1.0f, 0.0f);
        Vec3 p = lo + (hi - lo) * Vec3(U(rng), U(rng), U(rng));
        if (U(rng) < 0.1f)
            p = c.data.VerticesWorldPos[I(0, c.data.VertexCount() - 1)];
        if (U(rng) < 0.03f)
            p = hi + Vec3(10.0f);  // the whole mesh on one side
        c.plane = SlicePlane::FromNormalAndPoint(n, p);
    }
    c.mode = static_cast<CapMode>(I(0, 2));
    return c;
}

template <typename Target>
void Configure(Target& t, const CutCase& c) {
    t.plane = c.plane;
    t.nowCapMode = c.mode;
    t.capMaterial = 4242;
    t.mapedBones = c.mapedBones;
    t.boneSliceIndex = c.boneSliceIndex;
}

// One case cut by the core and by the reference cut, each on its own copy.
struct BothCuts {
    SliceTarget fast;
    reference::ReferenceSliceTarget ref;
    SmMeshDatas fastData, refData;

    explicit BothCuts(const CutCase& c, bool mendEars = true) : fastData(c.data), refData(c.data) {
        ref.mendEars = mendEars;
        Configure(fast, c);
        Configure(ref, c);
        fast.SliceMesh(fastData);
        ref.SliceMesh(refData);
    }
    std::string Diff() const { return DiffMeshDatas(fastData, fast.scratch, refData, ref.scratch); }
};

// The core's clipping of one loop against the reference cut's: each orientation, and the choice
// between them (more entries wins, a tie takes the second), where the core skips an orientation
// that cannot win. Counts the loops where the second fell one triangle short, by whether the
// first won.
struct OneShort {
    int firstWon = 0, firstLost = 0;
};
void ExpectSameClipping(const std::vector<std::int32_t>& loop, const std::vector<Vec2>& pts,
                        OneShort& oneShort, const std::string& what) {
    const auto A = reference::ReferenceSliceTarget::FillCapByTriangles(loop, pts, true, true);
    const auto B = reference::ReferenceSliceTarget::FillCapByTriangles(loop, pts, false, true);
    ASSERT_EQ(SliceTarget::FillCapByTriangles(loop, pts, true), A) << what << ", clockwise";
    ASSERT_EQ(SliceTarget::FillCapByTriangles(loop, pts, false), B) << what << ", anticlockwise";
    const std::size_t most = loop.size() >= 3 ? 3 * (loop.size() - 2) : 0;
    if (B.size() + 3 == most)
        ++(A.size() > B.size() ? oneShort.firstWon : oneShort.firstLost);
    ASSERT_EQ(ClipCapLoop(loop, pts), A.size() > B.size() ? A : B) << what;
}

TEST(ReferenceEquivalence, RandomMeshesAndPlanesGiveIdenticalOutput) {
    const std::uint64_t base = BaseSeed(20261222);
    const int kCases = 1500;
    int divided = 0, withLoops = 0, skinned = 0;
    for (int i = 0; i < kCases; ++i) {
        const std::uint64_t seed = base + static_cast<std::uint64_t>(i);
        CutCase c = MakeRandomCase(seed);
        const BothCuts cut(c);
        const auto& fast = cut.fast;
        const auto& ref = cut.ref;
        const std::string diff = cut.Diff();
        ASSERT_EQ(diff, "") << "seed " << seed << " (" << c.what << ", mode "
                            << static_cast<int>(c.mode) << ")";
        ASSERT_EQ(fast.posGoesOld, ref.posGoesOld) << "seed " << seed;
        ASSERT_EQ(fast.posInvisibleBones, ref.posInvisibleBones) << "seed " << seed;
        ASSERT_EQ(fast.negInvisibleBones, ref.negInvisibleBones) << "seed " << seed;
        divided += fast.lastCut.divided;
        withLoops += fast.lastCut.loops > 0;
        skinned += c.data.BoneWeightsExists();
    }
    // The random cases must actually exercise the cut.
    EXPECT_GT(divided, kCases * 6 / 10);
    EXPECT_GT(withLoops, kCases / 3);
    EXPECT_GT(skinned, kCases / 5);
}

// A skinned copy cut again and again, as a fighter is: each cut clones the bones still in use
// and takes a new plane. The core keeps counts of the bones its vertices use from cut to cut,
// so that the staying piece's bones need no pass over its weights; every cut must still match
// the reference, and the kept counts a fresh count of the copy.
TEST(ReferenceEquivalence, SuccessiveCutsOfOneSkinnedCopyMatch) {
    const std::uint64_t base = BaseSeed(20261231);
    int cases = 0;
    for (std::uint64_t seed = base; cases < 60 && seed < base + 2000; ++seed) {
        CutCase c = MakeRandomCase(seed);
        if (!c.data.BoneWeightsExists() || !c.data.Bones)
            continue;
        ++cases;
        std::mt19937_64 rng(seed);
        std::normal_distribution<float> G;
        SliceTarget fast;
        reference::ReferenceSliceTarget ref;
        SmMeshDatas fastData = c.data, refData = c.data;
        for (int round = 0; round < 4; ++round) {
            Configure(fast, c);
            Configure(ref, c);
            fast.SliceMesh(fastData);
            ref.SliceMesh(refData);
            const std::string what = "seed " + std::to_string(seed) + ", cut " +
                                     std::to_string(round + 1) + " (" + c.what + ")";
            ASSERT_EQ(DiffMeshDatas(fastData, fast.scratch, refData, ref.scratch), "") << what;
            ASSERT_EQ(fast.posInvisibleBones, ref.posInvisibleBones) << what;
            ASSERT_EQ(fast.negInvisibleBones, ref.negInvisibleBones) << what;
            SmMeshDatas recount = fastData;
            recount.boneUses.counted = false;
            recount.UpdateBoneUses();
            ASSERT_EQ(fastData.boneUses.uses, recount.boneUses.uses) << what;
            ASSERT_EQ(fastData.boneUses.outOfRange, recount.boneUses.outOfRange) << what;

            // The next cut: the invisible bones gone, clones of the rest, a new plane.
            for (SmMeshDatas* d : {&fastData, &refData}) {
                auto& B = *d->Bones;
                for (auto& b : B)
                    for (const auto* list : {&fast.posInvisibleBones, &fast.negInvisibleBones})
                        if (std::find(list->begin(), list->end(), b) != list->end())
                            b = kNoBone;
            }
            std::vector<BoneId> old, clones;
            for (BoneId b : *fastData.Bones)
                if (b != kNoBone && std::find(old.begin(), old.end(), b) == old.end())
                    old.push_back(b);
            for (std::size_t i = 0; i < old.size(); ++i) clones.push_back(100000 * (round + 1) + i);
            c.boneSliceIndex = static_cast<int>(fastData.Bones->size());
            c.mapedBones.clear();
            std::unordered_map<BoneId, int> refMap;
            fastData.AddNewBones(old, clones, c.mapedBones);
            refData.AddNewBones(old, clones, refMap);
            PoseSnapshot pose;
            pose.boneLocalToWorld.assign(fastData.Bones->size(), Mat4(1.0f));
            fastData.SetLtoWMatrix(pose);
            refData.SetLtoWMatrix(pose);
            const Vec3 n(G(rng), G(rng), G(rng));
            const Vec3 p = fastData.VerticesWorldPos[rng() % fastData.VerticesWorldPos.size()];
            c.plane = SlicePlane::FromNormalAndPoint(n, p + Vec3(0.01f * G(rng)));
        }
    }
    EXPECT_EQ(cases, 60);
}

// Every corner turns the same way, in float: strictly convex as the clipping sees it. (The
// section of a convex mesh is convex in exact arithmetic; nearly collinear section points can
// still turn the other way by a rounding error, and exactly collinear ones, on a flat face cut
// through its vertices, can lie on an ear's diagonal: there the mend rightly differs.)
bool NumericallyConvex(const std::vector<Vec2>& q) {
    bool pos = false, neg = false, straight = false;
    const std::size_t n = q.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = q[(i + n - 1) % n], b = q[i], c = q[(i + 1) % n];
        const float z = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        pos |= z > 0.0f;
        neg |= z < 0.0f;
        straight |= z == 0.0f;
    }
    return !(pos && neg) && !straight;
}

TEST(ReferenceEquivalence, ConvexMeshesGiveTheUnmendedCaps) {
    const std::uint64_t base = BaseSeed(777);
    int convex = 0, skipped = 0;
    for (int i = 0; i < 600 && convex < 200; ++i) {
        const std::uint64_t seed = base + static_cast<std::uint64_t>(i);
        CutCase c = MakeRandomCase(seed);
        if (!c.convex)
            continue;
        ++convex;
        const BothCuts cut(c, false);  // orientation-only clipping, exactly
        const auto& ref = cut.ref;
        bool allConvex = true;
        for (const auto& q : ref.lastProjectedLoops) allConvex &= NumericallyConvex(q);
        if (!allConvex) {
            ++skipped;
            continue;
        }
        ASSERT_EQ(cut.Diff(), "") << "seed " << seed << " (" << c.what << ")";
    }
    EXPECT_GT(convex - skipped, 100);
}

TEST(ReferenceEquivalence, ClippingOfRandomPolygonsMatches) {
    std::mt19937_64 rng(BaseSeed(99));
    std::uniform_real_distribution<float> U(-1.0f, 1.0f);
    OneShort oneShort;
    for (int i = 0; i < 1200; ++i) {
        const int style = static_cast<int>(rng() % 5);
        // Styles 3 and 4 sit at the edge of convexity, where the convex-loop shortcut of the
        // ear test must hand over to the exact test: many nearly straight corners, and
        // exactly straight runs with hair-width dents.
        const int n =
            style == 3 ? 100 + static_cast<int>(rng() % 300) : 3 + static_cast<int>(rng() % 40);
        std::vector<std::int32_t> loop;
        std::vector<Vec2> pts;
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * k / n;
            float r = 1.0f;
            if (style == 1)
                r = 0.3f + 0.7f * std::fabs(U(rng));  // star-shaped, not convex
            if (style == 3)
                r = 1.0f + 1e-6f * U(rng);
            Vec2 p(r * std::cos(a), r * std::sin(a));
            if (style == 2)
                p = Vec2(U(rng), U(rng));  // self-crossing
            if (style == 4) {
                // A square walked along its edges, a few points nudged in or out.
                const float t = 4.0f * k / n;
                const int side = static_cast<int>(t);
                const float f = t - static_cast<float>(side);
                const Vec2 corners[5] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
                p = corners[side] + (corners[side + 1] - corners[side]) * f;
                if (rng() % 4 == 0)
                    p *= 1.0f + 1e-7f * U(rng);
            }
            if (k > 0 && rng() % 10 == 0)
                p = pts.back();  // duplicates
            pts.push_back(p);
            loop.push_back(100 + k);
        }
        if (rng() % 2) {  // closed: closing point at both ends
            pts.push_back(pts[0]);
            loop.push_back(100 + n);
        }
        if (i % 2)  // both windings of the same kinds of outline
            std::reverse(pts.begin(), pts.end());
        ASSERT_NO_FATAL_FAILURE(
            ExpectSameClipping(loop, pts, oneShort,
                               "polygon " + std::to_string(i) + " style " + std::to_string(style)));
        if (style == 0) {
            for (bool cw : {true, false}) {
                ASSERT_EQ(SliceTarget::FillCapByTriangles(loop, pts, cw),
                          reference::ReferenceSliceTarget::FillCapByTriangles(loop, pts, cw, false))
                    << "convex polygon " << i << ": the mend changed a convex loop";
            }
        }
    }
    // Slivers along straight runs and at duplicated points: both outcomes are exercised.
    EXPECT_GT(oneShort.firstWon, 2);
    EXPECT_GT(oneShort.firstLost, 5);
}

TEST(ReferenceEquivalence, LargerMeshesWithLongOutlinesMatch) {
    // Loops of hundreds of points: the fast joining, the grid and the shared k-d tree of both
    // clipping orientations, against the reference cut.
    std::mt19937_64 rng(BaseSeed(31337));
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    int longest = 0;
    for (int i = 0; i < 24; ++i) {
        MeshArrays m = WavySphere(8 + static_cast<int>(rng() % 8), 5 + static_cast<int>(rng() % 10),
                                  0.2f + 0.3f * U(rng), 20.0f + 40.0f * U(rng), 0.2f * U(rng));
        AddAttributes(m, 1 | 8, rng);
        SplitSubmeshes(m, 1 + static_cast<int>(rng() % 2), rng);
        CutCase c;
        c.data = SmMeshDatas(std::move(m), 1, std::nullopt, std::nullopt);
        c.data.SetLtoWMatrix({});
        c.plane =
            SlicePlane::FromNormalAndPoint({0.2f * (U(rng) - 0.5f), 1.0f, 0.2f * (U(rng) - 0.5f)},
                                           {0.0f, 0.1f * (U(rng) - 0.5f), 0.0f});
        c.mode = static_cast<CapMode>(i % 3);
        const BothCuts cut(c);
        ASSERT_EQ(cut.Diff(), "") << "case " << i;
        longest = std::max(longest, cut.fast.lastCut.cutEdges);
    }
    EXPECT_GT(longest, 150);
}

TEST(ReferenceEquivalence, FineSectionsOfConvexMeshesMatch) {
    // Fine meshes cut through give long, nearly convex outlines whose float corners turn a hair
    // the wrong way here and there (the sweep proof's ground), skinned and bent or rigid.
    std::mt19937_64 rng(BaseSeed(2718));
    std::uniform_real_distribution<float> U(0.0f, 1.0f);
    for (int i = 0; i < 12; ++i) {
        CutCase c;
        PoseSnapshot pose;
        std::optional<std::vector<BoneId>> bones;
        MeshArrays m;
        if (i % 2 == 0) {
            m = Icosphere(12 + static_cast<int>(rng() % 14));
        } else {
            SkinnedMesh s =
                CapsuleChain(3, 60 + static_cast<int>(rng() % 120), 6, 20, 25.0f * U(rng));
            m = std::move(s.mesh);
            pose = s.pose;
            bones = s.bones;
        }
        AddAttributes(m, 1 | 8, rng);
        c.data = SmMeshDatas(std::move(m), 1, std::nullopt, bones);
        c.data.SetLtoWMatrix(pose);
        std::normal_distribution<float> G;
        const Vec3 n = Vec3(0.0f, 1.0f, 0.0f) + 0.3f * Vec3(G(rng), G(rng), G(rng));
        c.plane = SlicePlane::FromNormalAndPoint(
            n, {0.0f, i % 2 == 0 ? 0.5f * (U(rng) - 0.5f) : 0.5f + 1.5f * U(rng), 0.0f});
        c.mode = CapMode::ONLY_ADD_LOOP;
        const BothCuts cut(c);
        ASSERT_EQ(cut.Diff(), "") << "case " << i;
        ASSERT_GT(cut.fast.lastCut.cutEdges, 100) << "case " << i;
    }
}

TEST(ReferenceEquivalence, ClippingOfLargePolygonsMatches) {
    // Large loops take the fast clipping's grid and k-d tree paths for the ear test, and the
    // fans' sweep proof on nearly convex ones.
    std::mt19937_64 rng(BaseSeed(4242));
    std::uniform_real_distribution<float> U(-1.0f, 1.0f);
    OneShort oneShort;
    for (int i = 0; i < 360; ++i) {
        const int n = 64 + static_cast<int>(rng() % 600);
        const int style = i % 6;
        const int petals = 3 + static_cast<int>(rng() % 20);
        std::vector<std::int32_t> loop;
        std::vector<Vec2> pts;
        for (int k = 0; k < n; ++k) {
            const float a = 6.2831853f * k / n;
            float r = 1.0f;
            if (style == 1)
                r = 1.0f + 0.4f * std::sin(petals * a) + 0.05f * U(rng);  // wiggly flower
            if (style == 2)
                r = 0.3f + 0.7f * std::fabs(U(rng));  // jagged star
            Vec2 p(r * std::cos(a), r * std::sin(a));
            if (style == 3)
                p = Vec2(U(rng), U(rng));  // self-crossing
            if (style == 4 && k % 2 == 1) {
                // A fine section through flat quads: every other point on the chord between its
                // neighbours, a rounding error in or out, so corners turn a hair either way.
                const float b = 6.2831853f * (k + 1) / n;
                const Vec2 mid =
                    0.5f * (Vec2(std::cos(a - 6.2831853f / n), std::sin(a - 6.2831853f / n)) +
                            Vec2(std::cos(b), std::sin(b)));
                p = mid * (1.0f + std::pow(10.0f, -7.0f + 2.0f * std::fabs(U(rng))) * U(rng));
            }
            if (style == 5 && rng() % 97 == 0)
                p *= 1.0f - std::pow(10.0f, -6.0f + 4.0f * std::fabs(U(rng)));  // a dent
            if (k > 0 && rng() % 16 == 0)
                p = pts.back();
            pts.push_back(p);
            loop.push_back(k);
        }
        pts.push_back(pts[0]);
        loop.push_back(n);
        if (i % 2)  // both windings of the same kinds of outline
            std::reverse(pts.begin(), pts.end());
        ASSERT_NO_FATAL_FAILURE(ExpectSameClipping(loop, pts, oneShort,
                                                   "large polygon " + std::to_string(i) +
                                                       " style " + std::to_string(style) + " n " +
                                                       std::to_string(n)));
    }
}

}  // namespace
}  // namespace sd::slicing::testing

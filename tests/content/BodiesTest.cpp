// The baked fighter bodies, read back as the game reads them: the shell of each model, the cuts
// the slicing core makes through it, and the rig template built from it falling as a ragdoll.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/RigFixture.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "slicing/SliceTestUtil.h"
#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::test {
namespace {

// Reads each baked body into one flat mesh and tests it in three stages. The mesh itself is
// measured first: closed shell, skeleton, weights, colours and outline. Then the slicing core cuts
// it by planes placed from its bone positions, and the pieces must be closed and add up to the
// whole. Last, the rig templates are checked part by part and dropped on a floor as ragdolls. A
// file that can't be read or flattened fails the test here and yields an empty mesh, so callers
// must check before they index into it.
model::FlatMesh ReadBody(const std::string& name) {
    const std::string path = (kBaked / "models/bodies" / (name + ".glb")).string();
    Result<model::ModelData> data = model::ReadModel(path);
    EXPECT_TRUE(data.ok()) << path << ": " << (data.ok() ? "" : data.error());
    if (!data.ok())
        return {};
    Result<model::FlatMesh> flat = model::Flatten(*data);
    EXPECT_TRUE(flat.ok());
    return flat.ok() ? std::move(*flat) : model::FlatMesh{};
}

// These 21 names must be present in each body; the chain bones beyond them may differ from body to
// body.
const char* const kCanonical[] = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",       "Shoulder_L", "UpperArm_L",
    "LowerArm_L", "Hand_L", "Shoulder_R", "UpperArm_R", "LowerArm_R", "Hand_R",     "UpperLeg_L",
    "LowerLeg_L", "Foot_L", "Toes_L",     "UpperLeg_R", "LowerLeg_R", "Foot_R",     "Toes_R"};

// Gives the first match, or -1 when the mesh has no such bone; callers must test for that before
// using it as an index.
int BoneIndex(const model::FlatMesh& m, const std::string& name) {
    for (std::size_t i = 0; i < m.boneNames.size(); ++i)
        if (m.boneNames[i] == name)
            return static_cast<int>(i);
    return -1;
}

// Column 3 of the bone's world matrix is its translation. An unknown name gives the origin instead
// of failing, so a misspelt bone shows up only as a wrong position.
Vec3 BonePosition(const model::FlatMesh& m, const std::string& name) {
    const int i = BoneIndex(m, name);
    return i < 0 ? Vec3(0.0f) : Vec3(m.boneWorld[static_cast<std::size_t>(i)][3]);
}

// Pieces of the shell joined by shared positions.
int Components(const model::FlatMesh& m) {
    using slicing::testing::PositionOf;
    using Key = slicing::testing::PositionValue;
    std::map<Key, int> ids;
    // emplace leaves an existing key alone, so vertices that were split but share a position get
    // one id, and the ids run from 0 without gaps.
    for (const Vec3& p : m.positions) ids.emplace(PositionOf(p), static_cast<int>(ids.size()));
    std::vector<int> parent(ids.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Finds the root of a set and shortens the path on the way, by pointing each visited entry at
    // its grandparent. With 0 -> 1 -> 2, find(0) sets parent[0] to 2 and returns 2.
    std::function<int(int)> find = [&](int x) {
        while (parent[static_cast<std::size_t>(x)] != x)
            x = parent[static_cast<std::size_t>(x)] =
                parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(x)])];
        return x;
    };
    const auto& t = m.submeshes[0];
    for (std::size_t k = 0; k + 2 < t.size(); k += 3)
        for (int e = 1; e < 3; ++e) {
            // Joining the first corner with the second and then the third puts all three in one
            // set. When both already share a root, the assignment below changes nothing.
            const int a = find(ids[PositionOf(m.positions[t[k]])]);
            const int b = find(ids[PositionOf(m.positions[t[k + static_cast<std::size_t>(e)]])]);
            parent[static_cast<std::size_t>(a)] = b;
        }
    std::set<int> roots;
    // Every position is counted, used by a triangle or not, so a stray vertex counts as a piece of
    // its own and makes the result greater than 1.
    for (std::size_t i = 0; i < parent.size(); ++i) roots.insert(find(static_cast<int>(i)));
    return static_cast<int>(roots.size());
}

TEST(BodiesTest, EachBodyIsOneClosedSkinnedShellOnTheSkeleton) {
    const auto names = BodyNames();
    ASSERT_EQ(names.size(), 5u);
    std::set<std::size_t> silhouettes;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const model::FlatMesh m = ReadBody(name);
        ASSERT_EQ(m.submeshes.size(), 1u);
        const auto& tris = m.submeshes[0];
        const std::size_t triangles = tris.size() / 3;
        EXPECT_GE(triangles, 5000u);
        EXPECT_LE(triangles, 15000u);
        // The skeleton: every canonical bone, 2 to 6 chain bones, "Hips" first.
        EXPECT_GE(m.bindposes.size(), 23u);
        // The 21 canonical bones and 2 to 6 more make 23 to 27.
        EXPECT_LE(m.bindposes.size(), 27u);
        ASSERT_EQ(m.boneNames.size(), m.bindposes.size());
        EXPECT_EQ(m.boneNames[0], "Hips");
        for (const char* bone : kCanonical) EXPECT_GE(BoneIndex(m, bone), 0) << bone;
        // Closed, outward, no sliver, one piece: each edge once in each direction.
        std::map<std::pair<slicing::testing::PositionValue, slicing::testing::PositionValue>, int>
            directed;
        double volume = 0.0, smallest = 1e9;
        for (std::size_t k = 0; k + 2 < tris.size(); k += 3) {
            const Vec3 a = m.positions[tris[k]], b = m.positions[tris[k + 1]],
                       c = m.positions[tris[k + 2]];
            smallest = std::min(smallest, 0.5 * glm::length(glm::dvec3(glm::cross(b - a, c - a))));
            // Adds the signed volume of the tetrahedron from the origin to this face. On a closed
            // shell the parts outside cancel, and the sum is positive when faces wind outward. The
            // corners (1,0,0), (0,1,0), (0,0,1) give 1/6; swapping two of them gives -1/6.
            volume += glm::dot(glm::dvec3(a), glm::cross(glm::dvec3(b), glm::dvec3(c))) / 6.0;
            using slicing::testing::PositionOf;
            // Edges are keyed by position, not vertex index, so split vertices don't look like
            // holes. Neighbours ABC and BAD give A to B once and B to A once; if one were wound
            // the wrong way, A to B would be counted twice.
            ++directed[{PositionOf(a), PositionOf(b)}];
            ++directed[{PositionOf(b), PositionOf(c)}];
            ++directed[{PositionOf(c), PositionOf(a)}];
        }
        int unmatched = 0;
        for (const auto& [e, n] : directed) {
            auto back = directed.find({e.second, e.first});
            // Catches an edge used twice in one direction, an open border with no way back, and a
            // reverse edge that is itself used more than once.
            if (n != 1 || back == directed.end() || back->second != 1)
                ++unmatched;
        }
        EXPECT_EQ(unmatched, 0) << "edges not in exactly two opposed triangles";
        EXPECT_GT(smallest, 1e-8);
        EXPECT_GT(volume, 0.03) << "faces point inward";
        EXPECT_LT(volume, 0.2);
        EXPECT_EQ(Components(m), 1);
        // Standing on its soles at the origin, in T-pose, facing +Z (the nose is in front).
        Vec3 lo(1e9f), hi(-1e9f);
        for (const Vec3& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
        EXPECT_GT(hi.y, 1.6f);
        EXPECT_LT(hi.y, 2.0f);
        EXPECT_GT(hi.x - lo.x, 1.5f) << "arms spread";
        EXPECT_GT(BonePosition(m, "Hand_R").x, 0.5f) << "the right hand on +X";
        EXPECT_LT(BonePosition(m, "Hand_L").x, -0.5f);
        float noseZ = -1.0f;
        // The nose is looked for from 4 to 12 cm above the head bone and within 3 cm of the
        // middle. If no vertex lies there, noseZ keeps its -1 and the check below fails.
        const Vec3 head = BonePosition(m, "Head");
        for (const Vec3& p : m.positions)
            if (std::abs(p.y - head.y - 0.08f) < 0.04f && std::abs(p.x) < 0.03f)
                noseZ = std::max(noseZ, p.z);
        EXPECT_GT(noseZ, 0.09f);
        // Four weights, heaviest first, summing to 1; every bone moves some vertex.
        ASSERT_EQ(m.boneWeights.size(), m.positions.size());
        std::vector<int> used(m.bindposes.size(), 0);
        for (const BoneWeight& w : m.boneWeights) {
            EXPECT_NEAR(w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3], 1.0f, 1e-5f);
            for (int s = 0; s < 3; ++s) ASSERT_GE(w.weight[s], w.weight[s + 1]);
            // A slot with zero weight moves nothing, so its index must not count as a use of that
            // bone.
            for (int s = 0; s < 4; ++s)
                if (w.weight[s] > 0.0f)
                    ++used[w.index[s]];
        }
        for (std::size_t b = 0; b < used.size(); ++b) EXPECT_GT(used[b], 0) << m.boneNames[b];
        // Gear colours beside the white the skin colour shows through.
        ASSERT_EQ(m.colors.size(), m.positions.size());
        // Channels are rounded to whole steps of 255, so tiny float differences don't pass for new
        // colours: 0.5 becomes 128 and 1.0 becomes 255.
        std::set<std::tuple<int, int, int>> colours;
        for (const Vec4& c : m.colors)
            colours.insert(
                std::tuple{int(c.x * 255 + 0.5f), int(c.y * 255 + 0.5f), int(c.z * 255 + 0.5f)});
        EXPECT_TRUE(colours.count({255, 255, 255}));
        EXPECT_GE(colours.size(), 3u);
        // The triangle count stands for the shape here. Two bodies with equal counts would fall
        // into one entry and fail the size check after the loop.
        silhouettes.insert(triangles);
    }
    EXPECT_EQ(silhouettes.size(), names.size()) << "five different shells";
}

// The shell's outline seen from the front and from the side, on one grid for every body: 96 x 96
// cells over 2 m each way per view.
std::vector<bool> Portrait(const model::FlatMesh& m) {
    constexpr int n = 96;
    // The front view fills the first 9216 cells and the side view the next 9216, each row by row
    // from the ground up.
    std::vector<bool> cells(2 * n * n, false);
    const auto& t = m.submeshes[0];
    for (int view = 0; view < 2; ++view) {
        // Moves -1..1 m sideways to 0..2 and scales by 48 cells per metre; height is taken from 0.
        // In the front view x = 0.5, y = 1 lands on (72, 48).
        auto at = [&](const Vec3& p) {
            return Vec2((view == 0 ? p.x : p.z) + 1.0f, p.y) * (static_cast<float>(n) / 2.0f);
        };
        for (std::size_t k = 0; k + 2 < t.size(); k += 3) {
            const Vec2 a = at(m.positions[t[k]]), b = at(m.positions[t[k + 1]]),
                       c = at(m.positions[t[k + 2]]);
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            // A triangle seen edge-on covers no cell, and its area would be the divisor below.
            if (std::abs(area) < 1e-12f)
                continue;
            // The box round the triangle is clamped to the grid, so what lies outside is cut off.
            // A triangle wholly beyond the right edge gets x0 > x1 and the loop doesn't run.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
            const int x1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
            const int y1 = std::min(n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    // The shares of corners a and b at the cell's centre. Dividing by the signed
                    // area makes them positive inside for either winding, so faces turned away
                    // from the view fill cells too.
                    const float w0 = ((b.x - p.x) * (c.y - p.y) - (b.y - p.y) * (c.x - p.x)) / area;
                    const float w1 = ((c.x - p.x) * (a.y - p.y) - (c.y - p.y) * (a.x - p.x)) / area;
                    // The third share is 1 - w0 - w1, so this asks for all three to be
                    // non-negative. Borders count as inside, which leaves no gap between
                    // neighbours.
                    if (w0 >= 0 && w1 >= 0 && w0 + w1 <= 1)
                        cells[static_cast<std::size_t>(view * n * n + y * n + x)] = true;
                }
        }
    }
    return cells;
}

TEST(BodiesTest, NoTwoBodiesShareTheirOutline) {
    const auto names = BodyNames();
    std::vector<std::vector<bool>> portraits;
    for (const std::string& name : names) portraits.push_back(Portrait(ReadBody(name)));
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            int both = 0, either = 0;
            for (std::size_t c = 0; c < portraits[i].size(); ++c) {
                // The measure is shared cells over cells filled by either body, across both views
                // at once. 800 of 1000 gives 0.8 and passes; 900 of 1000 gives 0.9 and fails.
                both += portraits[i][c] && portraits[j][c];
                either += portraits[i][c] || portraits[j][c];
            }
            ASSERT_GT(either, 0);
            const double overlap = static_cast<double>(both) / either;
            EXPECT_LT(overlap, 0.85) << names[i] << " and " << names[j];
        }
}

// A plane across a bone: at `t` along the bone from `a` to `b`, square to the axis it runs most
// along.
struct Cut {
    const char* what;
    const char* a;
    const char* b;
    // 0 is at bone a and 1 at bone b, so 0.95 lies just short of b.
    float t;
};

TEST(BodiesTest, TheSlicingCoreCutsEachBodyIntoClosedCappedPieces) {
    // Thighs and knees are placed from the right leg alone, but their plane is level and has no
    // end, so it goes through the left leg as well.
    const Cut cuts[] = {
        {"neck", "Neck", "Head", 0.5f},
        {"right shoulder", "Shoulder_R", "UpperArm_R", 0.7f},
        {"left shoulder", "Shoulder_L", "UpperArm_L", 0.7f},
        {"right elbow", "UpperArm_R", "LowerArm_R", 0.95f},
        {"left elbow", "UpperArm_L", "LowerArm_L", 0.95f},
        {"waist", "Spine", "Chest", 0.4f},
        {"thighs", "UpperLeg_R", "LowerLeg_R", 0.35f},
        {"knees", "UpperLeg_R", "LowerLeg_R", 0.98f},
        {"chest", "Chest", "Neck", 0.45f},
    };
    for (const std::string& name : BodyNames()) {
        const model::FlatMesh m = ReadBody(name);
        ASSERT_FALSE(m.positions.empty()) << name;
        for (const Cut& cut : cuts) {
            const std::string where = name + " at the " + cut.what;
            // Each cut starts from a fresh copy, since the arrays are moved into the slicer's data
            // and m is needed again for the next one.
            MeshArrays arrays = m;
            std::vector<slicing::BoneId> bones;
            slicing::PoseSnapshot pose;
            for (std::size_t b = 0; b < m.bindposes.size(); ++b) {
                bones.push_back(static_cast<slicing::BoneId>(b + 1));
                // The bones' own world matrices serve as the pose, so the mesh is cut in the
                // stance it was modelled in and BonePosition fits it.
                pose.boneLocalToWorld.push_back(m.boneWorld[b]);
            }
            slicing::SmMeshDatas d(std::move(arrays), 100, std::nullopt, bones);
            d.SetLtoWMatrix(pose);
            const double before = slicing::testing::MeshVolume(d);
            const Vec3 a = BonePosition(m, cut.a), b = BonePosition(m, cut.b);
            Vec3 normal(0.0f);
            const Vec3 d3 = glm::abs(b - a);
            // Picks the axis with the largest difference; a tie goes to x before y and y before z.
            // A neck that runs (0, 0.1, 0.02) gets the normal (0, 1, 0), and an arm spread along x
            // gets (1, 0, 0).
            normal[d3.x >= d3.y && d3.x >= d3.z ? 0 : (d3.y >= d3.z ? 1 : 2)] = 1.0f;
            slicing::SliceTarget t;
            t.plane = slicing::SlicePlane::FromNormalAndPoint(normal, a + (b - a) * cut.t);
            t.nowCapMode = slicing::CapMode::ONLY_ADD_LOOP;
            // The cut changes d in place: both pieces are read from its triangle lists below, so
            // the volume before it had to be measured first.
            t.SliceMesh(d);
            ASSERT_TRUE(t.lastCut.divided) << where;
            EXPECT_GT(t.lastCut.loops, 0) << where;
            const auto& W = d.VerticesWorldPos;
            for (const auto* piece : {&d.posTriangles, &d.negTriangles}) {
                EXPECT_FALSE(piece->empty()) << where;
                // Open edges alone are not a failure; they are accepted while the area they
                // enclose stays under 1e-6.
                if (slicing::testing::OpenEdges(W, *piece) != 0) {
                    EXPECT_LT(slicing::testing::OpenBoundaryArea(W, *piece), 1e-6)
                        << where << ": a piece is left open";
                }
            }
            const double vp = slicing::testing::Volume(W, d.posTriangles),
                         vn = slicing::testing::Volume(W, d.negTriangles);
            // Nothing may be lost or counted twice: the two parts must add up to the whole within
            // 0.1 percent, so 0.07 before allows 0.00007 of error.
            EXPECT_NEAR(vp + vn, before, 1e-3 * before) << where;
            // The sum alone would also pass with everything on one side, or with one piece inside
            // out and the other too large.
            EXPECT_GT(vp, 0.0) << where;
            EXPECT_GT(vn, 0.0) << where;
        }
    }
}

TEST_F(RigTest, EachRigCarriesTheModelTheBonesTheRagdollAndTheHandSlots) {
    for (const std::string& name : BodyNames()) {
        SCOPED_TRACE(name);
        GameObject* rig = Rig(name);
        ASSERT_NE(rig, nullptr);
        // Read before the animation system first poses it.
        GameObject* model = Find(rig, "Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->transform()->parent(), rig->transform());
        auto* animator = model->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->controller, nullptr);
        GameObject* bodyObject = Find(rig, "Body");
        ASSERT_NE(bodyObject, nullptr);
        auto* body = bodyObject->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->sharedMesh, nullptr);
        EXPECT_EQ(body->bones.size(), body->sharedMesh->bindposes().size());
        ASSERT_TRUE(body->rootBone);
        EXPECT_EQ(body->rootBone->gameObject()->name, "Hips");
        // Each bone object sits where its bind pose says: the shell is drawn undeformed.
        for (std::size_t b = 0; b < body->bones.size(); ++b) {
            ASSERT_TRUE(body->bones[b]);
            // A bind pose undoes the bone's rest placement, so the product is the identity while
            // the bone stands there. Only the translation column is compared, to within 0.1 mm.
            const Mat4 skin =
                body->bones[b]->localToWorldMatrix() * body->sharedMesh->bindposes()[b];
            EXPECT_LT(glm::length(Vec3(skin[3])), 1e-4f) << body->bones[b]->gameObject()->name;
        }
        float mass = 0.0f;
        int legs = 0;
        Walk(body->rootBone->gameObject(), [&](GameObject* o) {
            const std::string& n = o->name;
            if (n.rfind("HandSlot_", 0) == 0) {
                EXPECT_EQ(o->transform()->childCount(), 0) << n;
                // The prefix is 9 characters long, so HandSlot_R leaves R and must hang below
                // Hand_R.
                EXPECT_EQ(o->transform()->parent()->gameObject()->name, "Hand_" + n.substr(9));
                // The blade's +Y out of the thumb side: forward in the T-pose.
                EXPECT_GT(glm::dot(o->transform()->up(), Vec3(0, 0, 1)), 0.999f) << n;
                // A hand slot is only a mounting point, so none of the ragdoll checks below apply
                // to it.
                return;
            }
            EXPECT_EQ(o->layer, LayerMask::NameToLayer("Ragdoll")) << n;
            EXPECT_TRUE(o->activeSelf()) << n;
            if (o->tag == "Leg")
                ++legs;
            // True only for a name with an underscore and a digit at the end. Hips has no
            // underscore and Hand_L ends in a letter, so both go on to the body and joint checks.
            const bool loose = n.rfind("Toes", 0) == 0 || n.find('_') == std::string::npos
                                   ? false
                                   : std::isdigit(static_cast<unsigned char>(n.back()));
            auto* rb = o->GetComponent<Rigidbody>();
            const bool toes = n.rfind("Toes", 0) == 0;
            if (toes || loose) {
                EXPECT_EQ(rb, nullptr) << n;
                return;
            }
            ASSERT_NE(rb, nullptr) << n;
            EXPECT_TRUE(rb->isKinematic) << n;
            mass += rb->mass;
            EXPECT_NE(o->GetComponent<Collider>(), nullptr) << n;
            if (n == "Head") {
                EXPECT_NE(o->GetComponent<SphereCollider>(), nullptr);
            }
            if (n.rfind("UpperArm", 0) == 0 || n.rfind("LowerLeg", 0) == 0 || n == "Neck" ||
                n.rfind("Shoulder", 0) == 0) {
                EXPECT_NE(o->GetComponent<CapsuleCollider>(), nullptr) << n;
            }
            if (n == "Chest" || n.rfind("Hand", 0) == 0 || n.rfind("Foot", 0) == 0) {
                EXPECT_NE(o->GetComponent<BoxCollider>(), nullptr) << n;
            }
            auto* joint = o->GetComponent<CharacterJoint>();
            if (n == "Hips")
                EXPECT_EQ(joint, nullptr);
            else {
                ASSERT_NE(joint, nullptr) << n;
                ASSERT_TRUE(joint->connectedBody) << n;
                // Each joint must hold on to the direct parent in the hierarchy. Hips is the top
                // of the chain and so has none.
                EXPECT_EQ(joint->connectedBody->gameObject(),
                          o->transform()->parent()->gameObject())
                    << n;
            }
        });
        EXPECT_NEAR(mass, 70.0f, 0.05f);
        // One for the hips and two each for upper legs, lower legs and feet make 7.
        EXPECT_EQ(legs, 7) << "hips, upper and lower legs, feet";
        GameObject::Destroy(rig);
        world->StepFrames(1);
    }
    for (const log::Line& l : capture.Lines()) EXPECT_LT(l.level, log::Level::Warning) << l.text;
}

TEST_F(RigTest, EachRigRagdolledOnAFloorComesToRest) {
    GameObject* floor = GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    // Centred at y = -0.5 and 1 m thick, the box has its top at y = 0. It reaches 20 m each way,
    // enough for the five rigs at x = 0, 4, 8, 12 and 16.
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    float x = 0.0f;
    for (const std::string& name : BodyNames()) {
        GameObject* rig = Rig(name);
        ASSERT_NE(rig, nullptr);
        rig->transform()->SetPosition({x, 0.05f, 0});
        x += 4.0f;
        // The animation would hold the bones; a dead fighter's falls free.
        Find(rig, "Model")->GetComponent<Animator>()->SetEnabled(false);
        world->StepFrames(1);
        // The bodies are kinematic as built and would not fall until this is cleared on each of
        // them.
        Walk(rig, [](GameObject* o) {
            if (auto* rb = o->GetComponent<Rigidbody>())
                rb->isKinematic = false;
        });
        std::vector<Rigidbody*> parts;
        Walk(rig, [&](GameObject* o) {
            if (auto* rb = o->GetComponent<Rigidbody>())
                parts.push_back(rb);
        });
        // Keeps the top speed over all 150 frames, since parts thrown apart at the start could be
        // at rest again by the end.
        float fastest = 0.0f;
        for (int step = 0; step < 150; ++step) {
            world->StepFrames(1);
            for (Rigidbody* rb : parts) fastest = std::max(fastest, glm::length(rb->velocity()));
        }
        for (Rigidbody* rb : parts) {
            const std::string& n = rb->gameObject()->name;
            const Vec3 p = rb->transform()->position();
            // Comes before the height and speed checks because a position that is not a number has
            // no meaningful comparison; it ends the test at once.
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                << name << " " << n;
            EXPECT_GT(p.y, -0.05f) << name << " " << n << " sank into the floor";
            EXPECT_LT(glm::length(rb->velocity()), 0.15f) << name << " " << n << " still moves";
        }
        EXPECT_LT(fastest, 20.0f) << name;
    }
}

}  // namespace
}  // namespace sd::test

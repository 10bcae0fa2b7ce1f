// The model reader on files the tests write: the hierarchy, attributes, skins and materials of
// a glTF, the mirror into the engine's axes, OBJ groups, broken files, and the merged mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "model/TestCollada.h"
#include "model/TestGltf.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"
#include "platform/model/ModelWriter.h"

namespace sd::model {
namespace {

using testing::Fighter;
using testing::FighterWorld;
using testing::TempFolder;

// Compares by distance with an absolute limit of 1e-5, so it suits values around one; callers
// scale larger ones down first.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-5f) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}
// Checks element by element, glm's a[column][row], so that a failure names the entry that is off.
void ExpectNear(const Mat4& a, const Mat4& b, const char* what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
}
// S * M * S with S = diag(-1, 1, 1). S is its own inverse, so the mirror of a product equals the
// product of the mirrors, and world matrices can be compared as well as local ones. A translation
// of (1, 1, -0.5) becomes (-1, 1, -0.5).
Mat4 Mirror(const Mat4& m) {
    const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    return s * m * s;
}
std::string Path(const std::string& name) {
    return (std::filesystem::path(TempFolder()) / name).string();
}

TEST(ModelReaderTest, ReadsTheHierarchyAttributesSkinsAndMaterialsOfGltfAndGlb) {
    Fighter().WriteGltf(Path("fighter.gltf"));
    Fighter().WriteGlb(Path("fighter.glb"));
    for (const char* file : {"fighter.gltf", "fighter.glb"}) {
        SCOPED_TRACE(file);
        // Keeps the file's own axes, so the expectations can use the numbers the fighter was
        // written with; without this option the reader mirrors x.
        Result<ModelData> r = ReadModel(Path(file), {.axes = Axes::File});
        ASSERT_TRUE(r.ok()) << r.error();
        const ModelData& m = *r;

        // Depth first, parents first; the node outside the scene is left out.
        ASSERT_EQ(m.nodes.size(), 5u);
        const char* names[] = {"Fighter", "Hips", "Arm", "Sword", "Body"};
        // Indices into the reader's own list, with -1 for a root. A parent stands before its
        // children, so one forward pass can build the world matrices.
        const int parents[] = {-1, 0, 1, 2, 0};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(m.nodes[i].name, names[i]);
            EXPECT_EQ(m.nodes[i].parent, parents[i]);
        }
        EXPECT_EQ(m.roots, std::vector<int>{0});
        EXPECT_EQ(m.nodes[0].children, (std::vector<int>{1, 4}));
        EXPECT_EQ(m.nodes[4].mesh, 0);
        EXPECT_EQ(m.nodes[4].skin, 0);
        EXPECT_EQ(m.nodes[3].mesh, 1);
        const std::vector<Mat4> world = m.WorldMatrices();
        const std::vector<Mat4> expected = FighterWorld();
        // Maps the reader's order to the file's: the sword is node 3 here but node 4 in the file,
        // and the body the other way round, because the depth-first walk reaches the sword under
        // the arm first.
        const int fileIndex[] = {0, 1, 2, 4, 3};
        for (std::size_t i = 0; i < 5; ++i)
            ExpectNear(world[i], expected[static_cast<std::size_t>(fileIndex[i])], names[i]);

        // Primitives share the mesh's arrays; what only one had is filled in for the other.
        const MeshData& body = m.meshes[0];
        EXPECT_EQ(body.name, "BodyMesh");
        ASSERT_EQ(body.positions.size(), 6u);
        ASSERT_EQ(body.primitives.size(), 2u);
        EXPECT_EQ(body.primitives[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));
        // The second primitive's vertices follow the first one's three in the shared arrays, so
        // its indices begin at 3.
        EXPECT_EQ(body.primitives[1].indices, (std::vector<std::uint32_t>{3, 4, 5}));
        EXPECT_EQ(body.primitives[1].material, 1);
        ASSERT_EQ(body.uvs[1].size(), 6u);
        EXPECT_EQ(body.uvs[1][0], Vec2(0.5f, 0.25f));
        // Vertex 3 belongs to the primitive without this UV set and gets zeros. A missing colour
        // is filled with white instead, as at vertex 4 below, which leaves a material's colour
        // unchanged when the two are multiplied.
        EXPECT_EQ(body.uvs[1][3], Vec2(0.0f));
        ASSERT_EQ(body.colors.size(), 6u);
        EXPECT_EQ(body.colors[0], Vec4(1, 0, 0, 1));
        EXPECT_NEAR(body.colors[2].w, 0.2f, 1e-6f);
        EXPECT_EQ(body.colors[4], Vec4(1.0f));
        ASSERT_EQ(body.tangents.size(), 6u);
        EXPECT_EQ(body.tangents[5], Vec4(1, 0, 0, 1));
        ASSERT_EQ(body.boneWeights.size(), 6u);
        EXPECT_EQ(body.boneWeights[0].index, (std::array<std::uint32_t, 4>{0, 1, 0, 0}));
        // The file holds 2, 2, 0, 0; divided by their sum of 4 they become 0.5, 0.5, 0, 0.
        EXPECT_EQ(body.boneWeights[0].weight, (std::array<float, 4>{0.5f, 0.5f, 0, 0}))
            << "weights are normalised";
        EXPECT_EQ(body.boneWeights[2].weight, (std::array<float, 4>{1, 0, 0, 0}));
        // Filling in happens between primitives of one mesh. A mesh that has no normals at all
        // keeps an empty array.
        EXPECT_TRUE(m.meshes[1].normals.empty());
        EXPECT_EQ(m.meshes[1].primitives[0].indices, (std::vector<std::uint32_t>{0, 1, 2}));

        ASSERT_EQ(m.skins.size(), 1u);
        // Joints are positions in the reader's node list, here the hips and the arm, not the
        // file's node numbers.
        EXPECT_EQ(m.skins[0].joints, (std::vector<int>{1, 2}));
        // The fighter rests in its bind pose, so the arm's inverse bind matrix is the inverse of
        // its world matrix.
        ExpectNear(m.skins[0].inverseBindMatrices[1], glm::inverse(expected[2]), "inverse bind");

        ASSERT_EQ(m.materials.size(), 2u);
        EXPECT_EQ(m.materials[0].name, "Skin");
        EXPECT_NEAR(m.materials[0].baseColor.y, 0.6f, 1e-6f);
        ExpectNear(m.materials[0].emissive, Vec3(0.1f, 0.2f, 0.3f), "emissive");
        EXPECT_EQ(m.materials[0].baseColorTexture, "tex/skin a.png");
        EXPECT_FALSE(m.materials[0].blend || m.materials[0].doubleSided);
        EXPECT_EQ(m.materials[1].baseColor, Vec4(1, 1, 1, 0.25f));
        EXPECT_TRUE(m.materials[1].blend && m.materials[1].doubleSided);
        EXPECT_TRUE(m.materials[1].baseColorTexture.empty());
    }
    // Without normalising, the weights come back as stored, which shows that the halves above are
    // the reader's work.
    Result<ModelData> raw =
        ReadModel(Path("fighter.glb"), {.axes = Axes::File, .normalizeWeights = false});
    ASSERT_TRUE(raw.ok()) << raw.error();
    EXPECT_EQ(raw->meshes[0].boneWeights[0].weight, (std::array<float, 4>{2, 2, 0, 0}));
}

TEST(ModelReaderTest, EngineAxesMirrorXSoTheModelKeepsItsShapeAndFacing) {
    Fighter().WriteGlb(Path("mirror.glb"));
    // One file read twice, so any difference between the two models comes from the axes option
    // alone. The second call passes none and gets the engine's axes.
    Result<ModelData> file = ReadModel(Path("mirror.glb"), {.axes = Axes::File});
    Result<ModelData> engine = ReadModel(Path("mirror.glb"));
    ASSERT_TRUE(file.ok() && engine.ok()) << file.error() << engine.error();
    const ModelData& f = *file;
    const ModelData& e = *engine;

    // The arm sits on the fighter's left: glTF +X, our -X; up and forward stay.
    const std::vector<Mat4> fw = f.WorldMatrices(), ew = e.WorldMatrices();
    ExpectNear(Vec3(fw[2][3]), Vec3(1, 1, -0.5f), "arm, file axes");
    ExpectNear(Vec3(ew[2][3]), Vec3(-1, 1, -0.5f), "arm, engine axes");
    for (std::size_t i = 0; i < fw.size(); ++i)
        ExpectNear(ew[i], Mirror(fw[i]), "every node mirrored");
    const Quat q = f.nodes[0].rotation, p = e.nodes[0].rotation;
    // Mirroring x keeps turns about x and reverses those about y and z: w and x stay, y and z
    // change sign. Quat takes w first.
    EXPECT_EQ(p, Quat(q.w, q.x, -q.y, -q.z));

    const MeshData& fm = f.meshes[0];
    const MeshData& em = e.meshes[0];
    EXPECT_EQ(em.positions[1], Vec3(-1, 0, 0));
    // A mirror turns each triangle inside out, so its last two corners are swapped to bring the
    // front back.
    EXPECT_EQ(em.primitives[0].indices, (std::vector<std::uint32_t>{0, 2, 1}))
        << "winding reversed";
    // The tangent's x flips with the mesh, and so does w: the bitangent is cross(normal, tangent)
    // * w, and a mirror reverses the sign of a cross product.
    EXPECT_EQ(em.tangents[0], Vec4(-1, 0, 0, -1));
    // A v of 0 in the file becomes 1 - 0 = 1.
    EXPECT_EQ(em.uvs[0][0], Vec2(0, 1)) << "glTF v runs down the image, ours up";
    // The front of each triangle is still the side its normals face.
    for (const MeshData* m : {&fm, &em}) {
        const auto& t = m->primitives[0].indices;
        const Vec3 a = m->positions[t[0]], b = m->positions[t[1]], c = m->positions[t[2]];
        // The cross product points out of the front of a counter-clockwise triangle. Had positions
        // been mirrored without swapping corners, the dot product would be negative for the
        // engine's mesh.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), m->normals[t[0]]), 0.0f);
    }
    // Skinned in the rest pose, every vertex lands at the mirror of where glTF puts it.
    for (std::size_t v = 0; v < fm.positions.size(); ++v) {
        // Blends the vertex over its four slots: weight * joint world * inverse bind * position.
        // Slots with weight 0 add nothing, but their index is still used for the lookup and has to
        // be a valid joint.
        auto skin = [&](const ModelData& m, const std::vector<Mat4>& w) {
            Vec3 out(0.0f);
            for (int s = 0; s < 4; ++s) {
                const std::uint32_t j =
                    m.meshes[0].boneWeights[v].index[static_cast<std::size_t>(s)];
                const Mat4 k = w[static_cast<std::size_t>(m.skins[0].joints[j])] *
                               m.skins[0].inverseBindMatrices[j];
                out += m.meshes[0].boneWeights[v].weight[static_cast<std::size_t>(s)] *
                       Vec3(k * Vec4(m.meshes[0].positions[v], 1.0f));
            }
            return out;
        };
        const Vec3 a = skin(f, fw), b = skin(e, ew);
        // The file's result with x negated is the expected place. It holds only if positions, node
        // transforms and inverse bind matrices were all mirrored alike.
        ExpectNear(b, Vec3(-a.x, a.y, a.z), "skinned vertex");
    }
}

TEST(ModelReaderTest, NodeMatricesDecomposeIntoTheTrsObjectsAreBuiltFrom) {
    // Translation, then rotation, then uneven scale, with no shear, so the matrix can be split
    // into the three parts and put together again.
    const Mat4 local =
        glm::translate(Mat4(1.0f), Vec3(0.5f, 0.2f, -0.1f)) *
        glm::mat4_cast(glm::angleAxis(glm::radians(30.0f), glm::normalize(Vec3(1, 2, 3)))) *
        glm::scale(Mat4(1.0f), Vec3(1, 2, 0.5f));
    testing::TestGltf g = Fighter();
    // glTF lets a node have either a matrix or separate parts, so the old translation has to go
    // before the matrix is added.
    g.doc["nodes"][2].erase("translation");
    g.doc["nodes"][2]["matrix"] = nlohmann::json::array();
    // glTF lists matrices column by column: e = 13 is local[3][1], the y translation of 0.2.
    for (int e = 0; e < 16; ++e) g.doc["nodes"][2]["matrix"].push_back(local[e / 4][e % 4]);
    g.WriteGltf(Path("matrix.gltf"));
    for (Axes axes : {Axes::File, Axes::Engine}) {
        Result<ModelData> r = ReadModel(Path("matrix.gltf"), {.axes = axes});
        ASSERT_TRUE(r.ok()) << r.error();
        NodeData arm = r->nodes[2];
        ASSERT_TRUE(arm.hasMatrix);
        ExpectNear(arm.matrix, axes == Axes::File ? local : Mirror(local), "matrix as given");
        // With the flag cleared, LocalMatrix() builds from the translation, rotation and scale the
        // reader derived; left set, the check could just compare the stored matrix with itself.
        // The node is a copy, so the model is not changed.
        arm.hasMatrix = false;
        ExpectNear(arm.LocalMatrix(), axes == Axes::File ? local : Mirror(local), "from its TRS");
    }
}

TEST(ModelReaderTest, ObjGroupsAndMaterialsBecomePrimitivesOverSharedVertices) {
    const std::string path = Path("crate.obj");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(path)
        << "# crate\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
           "g front\nusemtl wood\nf 1/1/1 2/2/1 3/3/1 4/4/1\n"
           "g back\nusemtl metal\nf -4/-4/-1 -2/-2/-1 -3/-3/-1\n";
    Result<ModelData> file = ReadModel(path, {.axes = Axes::File});
    ASSERT_TRUE(file.ok()) << file.error();
    const MeshData& m = file->meshes.at(0);
    ASSERT_EQ(m.primitives.size(), 2u);
    // The quad is split as a fan from its first corner: 1 2 3 and 1 3 4, counted from zero.
    EXPECT_EQ(m.primitives[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}))
        << "the quad is two triangles";
    // Negative indices count back from the latest vertex. With four of them, -4, -2 and -3 name
    // vertices 1, 3 and 2, which are 0, 2 and 1 from zero.
    EXPECT_EQ(m.primitives[1].indices, (std::vector<std::uint32_t>{0, 2, 1}))
        << "corners seen before are shared";
    // Seven corners, but just four different combinations of position, UV and normal.
    EXPECT_EQ(m.positions.size(), 4u);
    // The file names no material library; the usemtl names alone make the materials, in the order
    // they are first used.
    ASSERT_EQ(file->materials.size(), 2u);
    EXPECT_EQ(file->materials[1].name, "metal");
    EXPECT_EQ(m.primitives[1].material, 1);

    Result<ModelData> engine = ReadModel(path);
    ASSERT_TRUE(engine.ok()) << engine.error();
    const MeshData& em = engine->meshes.at(0);
    EXPECT_EQ(em.positions[1], Vec3(-1, 0, 0));
    // Both triangles have their last two corners swapped: 0 1 2 becomes 0 2 1, and 0 2 3 becomes 0
    // 3 2.
    EXPECT_EQ(em.primitives[0].indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
    // Vertex 2 keeps its (1, 1); the flip glTF needs would have made it (1, 0).
    EXPECT_EQ(em.uvs[0][2], Vec2(1, 1)) << "OBJ UVs already run up the image";
}

// The OBJ reader parses numbers in place; each must come out as std::from_chars rounds it,
// whatever its form (long mantissas, exponents, halfway cases, signs, CRLF line ends).
TEST(ModelReaderTest, ObjNumbersReadExactlyAsWritten) {
    // Picked for their rounding. 16777217 is 2^24 + 1, halfway between two floats, and goes to the
    // even one, 16777216. The two long values near 1 differ in that one is exactly halfway and the
    // other a hair above, so a reader that drops late digits gets the second wrong.
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "+2",
                                        "1",
                                        "0.1",
                                        "-1.5",
                                        "16777217",
                                        "16777219",
                                        "3.4028235e38",
                                        "1.17549435e-38",
                                        "1e-40",
                                        "0.000000000000000000001",
                                        "123456789012345678901234567890",
                                        "4.9999999999999999999999",
                                        "1.00000005960464477539062500001",
                                        "1.0000000596046447753906250",
                                        "7E+2",
                                        "5e-3",
                                        ".5",
                                        "5.",
                                        "2.5000000000000000000000000000000000001e-7"};
    // A fixed seed, so a failure comes back with the same numbers on the next run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> any(-1000.0f, 1000.0f);
    std::uniform_int_distribution<int> exp10(-30, 30);
    char buf[64];
    for (int i = 0; i < 3000; ++i) {
        // Scales by 10^-10 to 10^10 in steps of a third of a power, so that sizes as well as
        // digits vary.
        const float f = any(rng) * std::pow(10.0f, static_cast<float>(exp10(rng)) / 3.0f);
        const char* formats[] = {"%.9g", "%.6f", "%.17g", "%e"};
        // The four formats take turns. One may lose digits of f, which does no harm: the expected
        // value is parsed from the text, not taken from f.
        std::snprintf(buf, sizeof buf, formats[i % 4], static_cast<double>(f));
        numbers.push_back(buf);
    }
    std::string text;
    // Each number is written twice, as the x of its own vertex and the y of the one before. The
    // lines end in CRLF, so a '\r' must not be taken as part of the last number.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += "v " + numbers[i] + " " + numbers[(i + 1) % numbers.size()] + " 0\r\n";
    text += "f 1 2 3\n";
    // The reader keeps vertices in the order faces first use them. These faces use each one, in
    // file order, so position i belongs to line i and the count matches the list.
    for (std::size_t i = 4; i <= numbers.size(); ++i) text += "f 1 2 " + std::to_string(i) + "\n";
    std::ofstream(Path("numbers.obj")) << text;
    Result<ModelData> r = ReadModel(Path("numbers.obj"), {.axes = Axes::File});
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& p = r->meshes[0].positions;
    ASSERT_EQ(p.size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string& n = numbers[i];
        float expected = 0;
        // std::from_chars accepts a minus but no leading plus, so "+2" is handed over as "2".
        const char* from = n[0] == '+' ? n.data() + 1 : n.data();
        std::from_chars(from, n.data() + n.size(), expected);
        // Corners are numbered by first use: 1, 2, then 3, 4, ... in order.
        EXPECT_EQ(p[i].x, expected) << n;
    }
    // Numbers that are no number, or not finite, are refused by line.
    for (const char* bad : {"v 1 2 nan\n", "v 1 2 1e39\n", "v 1 2 3x\n", "v 1 - 2\n"}) {
        // The bad vertex is the second line, which the message has to name. 1e39 is beyond the
        // largest float, about 3.4e38; "3x" has a letter left over, and "-" has no digit.
        std::ofstream(Path("bad-number.obj")) << "v 0 0 0\n" << bad << "f 1 1 1\n";
        Result<ModelData> b = ReadModel(Path("bad-number.obj"));
        EXPECT_FALSE(b.ok()) << bad;
        EXPECT_NE(b.error().find("line 2"), std::string::npos) << b.error();
    }
}

// Numbers are read several digits at a time where the text leaves room: every count of digits
// on either side of the point, and numbers and indices at the very end of a file that has no
// last '\n', read exactly as std::from_chars reads them.
TEST(ModelReaderTest, ObjNumbersOfEveryLengthReadExactly) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> numbers;
    // 0 to 18 digits on either side make 19 * 19 - 1 = 360 pairs, and with four forms of each 1440
    // numbers.
    for (int whole = 0; whole <= 18; ++whole)
        for (int frac = 0; frac <= 18; ++frac) {
            // No digit on either side would leave a bare point or nothing, which is no number.
            if (whole + frac == 0)
                continue;
            for (int k = 0; k < 4; ++k) {
                // Odd k gives a minus sign. With no fraction, k = 2 still writes the point, so
                // "123." is covered; a whole part of no digits gives forms like ".45".
                std::string n = k % 2 ? "-" : "";
                for (int i = 0; i < whole; ++i) n += static_cast<char>('0' + digit(rng));
                if (frac > 0 || k == 2)
                    n += '.';
                for (int i = 0; i < frac; ++i) n += static_cast<char>('0' + digit(rng));
                numbers.push_back(n);
            }
        }
    auto fromChars = [](const std::string& n) {
        float f = 0;
        std::from_chars(n.data(), n.data() + n.size(), f);
        return f;
    };
    for (const bool lastNewline : {true, false}) {
        SCOPED_TRACE(lastNewline ? "ends with a newline" : "no last newline");
        std::string text;
        for (const std::string& n : numbers) text += "v 0 " + n + " 0\n";
        text += "f 1 2 3\n";
        // As in the test above, naming each vertex in file order keeps position i on line i.
        for (std::size_t i = 4; i <= numbers.size(); ++i)
            text += "f 1 2 " + std::to_string(i) + "\n";
        // Near the end: a new vertex named by counting back, then the file's last number.
        const std::string nearEnd = numbers[numbers.size() / 2], last = numbers[numbers.size() / 3];
        // -1 names the vertex line just above its face, so the two extra vertices come out at
        // numbers.size() and one past it. Without the last newline, the file ends on the digit of
        // an index.
        text += "v 0 " + nearEnd + " 0\nf 1 2 -1\nv 0 0 " + last + "\nf 1 2 -1";
        if (lastNewline)
            text += '\n';
        std::ofstream(Path("lengths.obj")) << text;
        Result<ModelData> r = ReadModel(Path("lengths.obj"), {.axes = Axes::File});
        ASSERT_TRUE(r.ok()) << r.error();
        const auto& p = r->meshes[0].positions;
        ASSERT_EQ(p.size(), numbers.size() + 2);
        // Exact equality, not nearness: the reader must round as std::from_chars does, to the last
        // bit.
        for (std::size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(p[i].y, fromChars(numbers[i])) << numbers[i];
        EXPECT_EQ(p[numbers.size()].y, fromChars(nearEnd)) << nearEnd;
        EXPECT_EQ(p[numbers.size() + 1].z, fromChars(last)) << last;
    }
}

// Corners whose three indices are written alike ("12/12/12") and those that only look alike
// ("12/12/123", "12/1/12", "12//12") each name their own position, UV and normal.
TEST(ModelReaderTest, ObjCornersWithLikeIndicesNameTheirOwnLists) {
    std::string text;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const std::string f = std::to_string(i);
        // Line i puts its own number into one component of each list, so a corner's values tell
        // which entries it was given: index k in the file shows up as k - 1.
        text += "v " + f + " 0 0\nvt 0 " + f + "\nvn 0 0 " + f + "\n";
    }
    const std::vector<std::string> forms = {"{a}/{a}/{a}", "{a}/{a}/{b}", "{a}/{b}/{a}",
                                            "{a}//{a}",    "{a}/{a}",     "{b}/{a}/{a}"};
    struct Expect {
        // Values the corner should carry; -1 in t or n stands for a corner written without a UV or
        // a normal.
        float p, t, n;
    };
    std::vector<Expect> expected;
    // Replaces each placeholder until none is left; 3 is the length of "{a}". The digits put in
    // contain no brace, so the search ends.
    auto form = [](std::string s, int a, int b) {
        for (auto [key, value] : {std::pair{"{a}", a}, std::pair{"{b}", b}})
            for (std::size_t at; (at = s.find(key)) != std::string::npos;)
                s.replace(at, 3, std::to_string(value));
        return s;
    };
    // Stops at n - 2 because the third corner uses i + 2, which must still be one of the n
    // vertices.
    for (int i = 1; i + 2 <= n; ++i) {
        text += "f";
        for (int c = 0; c < 3; ++c) {
            // b stays within 1..200 and often begins with a's digits: a = 12 gives 120 % 200 + 1 =
            // 121, so "12/12/121" looks like three equal indices until its last character.
            const int a = i + c, b = a * 10 % n + 1;
            const std::string corner = form(forms[(i + c) % forms.size()], a, b);
            text += " " + corner;
            const int slash = static_cast<int>(corner.find('/'));
            const std::string rest = corner.substr(static_cast<std::size_t>(slash) + 1);
            // The expected indices are read back from the text itself. In "12//12" the rest is
            // "/12", so there is no UV and the normal is 12; in "12/12" no second slash is found,
            // so there is no normal. std::stoi stops at a slash.
            const int t = rest[0] == '/' ? 0 : std::stoi(rest);
            const std::size_t second = rest.find('/');
            const int nn = second == std::string::npos ? 0 : std::stoi(rest.substr(second + 1));
            expected.push_back({static_cast<float>(std::stoi(corner) - 1),
                                t ? static_cast<float>(t - 1) : -1.0f,
                                nn ? static_cast<float>(nn - 1) : -1.0f});
        }
        text += "\n";
    }
    text += "# a long last line, so that every face is far from the end of the file\n";
    std::ofstream(Path("like.obj")) << text;
    Result<ModelData> r = ReadModel(Path("like.obj"), {.axes = Axes::File});
    ASSERT_TRUE(r.ok()) << r.error();
    const MeshData& m = r->meshes[0];
    std::vector<std::uint32_t> indices;
    for (const PrimitiveData& prim : m.primitives)
        indices.insert(indices.end(), prim.indices.begin(), prim.indices.end());
    // One index for each written corner, in file order, so the two lists can be walked together.
    ASSERT_EQ(indices.size(), expected.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        SCOPED_TRACE("corner " + std::to_string(i));
        const std::uint32_t v = indices[i];
        EXPECT_EQ(m.positions[v].x, expected[i].p);
        // Where some corners have UVs, those without get zero, and normals are filled in the same
        // way.
        EXPECT_EQ(m.uvs[0][v].y, expected[i].t < 0 ? 0.0f : expected[i].t);
        EXPECT_EQ(m.normals[v].z, expected[i].n < 0 ? 0.0f : expected[i].n);
    }
}

TEST(ModelReaderTest, BrokenFilesGiveOneLineReasons) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> make;
        const char* reason;  // a part of the expected reason
    };
    // Makes a writer for a whole fighter with one thing changed, so the expected reason can only
    // come from that change. Both captures are copies, because the returned function outlives this
    // call.
    auto fighterWith = [](std::function<void(testing::TestGltf&)> edit, bool glb = false) {
        return [edit, glb](const std::string& p) {
            testing::TestGltf g = Fighter();
            edit(g);
            glb ? g.WriteGlb(p) : g.WriteGltf(p);
        };
    };
    const Case cases[] = {
        {"missing", "nothing-here.gltf", [](const std::string&) {}, "cannot open"},
        {"unsupported type", "mesh.psd", [](const std::string& p) { std::ofstream(p) << "8BPS"; },
         "unsupported"},
        {"not JSON", "junk.gltf", [](const std::string& p) { std::ofstream(p) << "{ not json"; },
         ""},
        {"truncated binary", "cut.glb",
         [](const std::string& p) {
             Fighter().WriteGlb(p);
             // Leaves the 12-byte file header, the 8-byte chunk header and 20 bytes of JSON, so
             // the lengths in the headers promise more than there is.
             std::filesystem::resize_file(p, 40);
         },
         ""},
        {"accessor past its buffer", "long.gltf",
         fighterWith([](testing::TestGltf& g) { g.doc["accessors"][0]["count"] = 1000; }),
         "past the end"},
        {"joint the skin lacks", "joint.gltf",
         fighterWith([](testing::TestGltf& g) { g.doc["skins"][0]["joints"] = {1}; }),
         "joint 1 of a skin with 1"},
        {"joint outside the scene", "stray.glb",
         fighterWith(
             [](testing::TestGltf& g) {
                 // Node 5 exists in the file but is not reached from the scene, so the reader has
                 // no node for this joint to name.
                 g.doc["skins"][0]["joints"] = {1, 5};
             },
             true),
         "outside the default scene"},
        {"index out of range", "index.gltf", fighterWith([](testing::TestGltf& g) {
             // The whole mesh has six vertices, so 7 fits no reading of the index.
             g.doc["meshes"][0]["primitives"][0]["indices"] = g.UShorts({0, 1, 7});
         }),
         "out of range"},
        {"node cycle", "cycle.gltf",
         fighterWith([](testing::TestGltf& g) { g.doc["nodes"][2]["children"] = {0}; }),
         "hierarchy is invalid"},
        {"no scene", "empty.gltf", fighterWith([](testing::TestGltf& g) {
             // Both go: a default scene index left behind would point at a scene that no longer
             // exists.
             g.doc.erase("scenes");
             g.doc.erase("scene");
         }),
         "no scene"},
        {"bad OBJ face", "bad.obj",
         [](const std::string& p) { std::ofstream(p) << "v 0 0 0\nf 1 2 3\n"; },
         "line 2: a face names a vertex that does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = Path(c.file);
        // Writes the file before it is read; the missing case does nothing here, so the reader
        // finds no file.
        c.make(p);
        Result<ModelData> r = ReadModel(p);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
        EXPECT_EQ(r.error().find('\n'), std::string::npos) << r.error();
        // No partial model comes back: a failed Result holds no value at all.
    }
}

// Files that tinygltf reads without a word but that would cut or draw in the wrong place, or
// crash it: each is refused with a short line naming the accessor or field.
TEST(ModelReaderTest, RefusesGltfThatWouldReadWrong) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Edit = std::function<std::string(testing::TestGltf&)>;  // returns the expected words
    // The spelled-out return type matters: with plain deduction the lambda would return a copy,
    // and the edits would never reach the document.
    auto attributes = [](testing::TestGltf& g) -> nlohmann::json& {
        return g.doc["meshes"][0]["primitives"][0]["attributes"];
    };
    auto accessor = [](int i) { return "accessor " + std::to_string(i); };
    struct Case {
        const char* what;
        Edit edit;
    };
    // An edit changes a good fighter in one place and returns the words the error must hold. Where
    // it adds an accessor, that accessor's number becomes part of those words, so a message naming
    // another one fails.
    const Case cases[] = {
        {"a position that is not a number",
         [&](testing::TestGltf& g) {
             // The fourth float, which is the x of the second of three vertices.
             const int a = g.Floats({0, 0, 0, nan, 0, 0, 0, 1, 0}, "VEC3", 3);
             attributes(g)["POSITION"] = a;
             return accessor(a) + " holds a number that is not finite";
         }},
        {"an infinite weight",
         [&](testing::TestGltf& g) {
             // The first weight of the second vertex; normalising would divide by an infinite sum.
             const int a = g.Floats({1, 0, 0, 0, inf, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4);
             attributes(g)["WEIGHTS_0"] = a;
             return accessor(a) + " holds a number that is not finite";
         }},
        {"an inverse bind matrix that is not a number",
         [&](testing::TestGltf& g) {
             Mat4 bad(1.0f);
             // Column 3, row 1: the y translation of the second joint's matrix, while the first
             // joint's stays good.
             bad[3][1] = nan;
             const int a = g.Mat4s({Mat4(1.0f), bad});
             g.doc["skins"][0]["inverseBindMatrices"] = a;
             return accessor(a) + " holds a number that is not finite";
         }},
        {"integer weights without normalized",
         [&](testing::TestGltf& g) {
             // Without "normalized" a byte of 1 could mean 1 or 1/255. glTF allows integer weights
             // only with the flag, so the reader refuses to choose.
             const int a = g.UBytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", false);
             attributes(g)["WEIGHTS_0"] = a;
             return accessor(a) + " holds integer weights without \"normalized\"";
         }},
        {"a buffer view past its buffer",
         [&](testing::TestGltf& g) {
             // Four bytes longer than the whole buffer, so it overruns wherever the view starts.
             g.doc["bufferViews"][0]["byteLength"] = g.bin.size() + 4;
             return std::string("buffer view 0 runs past the end of buffer 0");
         }},
        {"an accessor past its buffer view",
         [&](testing::TestGltf& g) {
             // The accessor keeps its count but starts 24 bytes into the view, which pushes its
             // last elements past the end.
             g.doc["accessors"][1]["byteOffset"] = 24;
             return accessor(1) + " runs past the end of its buffer view";
         }},
        {"an index count that is not a multiple of three",
         [&](testing::TestGltf& g) {
             // One whole triangle and one corner left over.
             const int a = g.UShorts({0, 1, 2, 0});
             g.doc["meshes"][0]["primitives"][0]["indices"] = a;
             return accessor(a) + " holds 4 indices";
         }},
        {"an asset version we do not read",
         [&](testing::TestGltf& g) {
             g.doc["asset"]["version"] = "3.0";
             return std::string("asset.version \"3.0\" is not read");
         }},
        {"a minimum version we do not read",
         [&](testing::TestGltf& g) {
             // "version" is left as it was: a minimum version that is too new is enough for a
             // refusal.
             g.doc["asset"]["minVersion"] = "2.1";
             return std::string("asset.minVersion \"2.1\"");
         }},
    };
    for (const bool glb : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (glb ? " (glb)" : " (gltf)"));
            testing::TestGltf g = Fighter();
            // Both edits the fighter and gives the expected words, so it has to run before the
            // file is written.
            const std::string expected = c.edit(g);
            const std::string p = Path(glb ? "refused.glb" : "refused.gltf");
            glb ? g.WriteGlb(p) : g.WriteGltf(p);
            Result<ModelData> r = ReadModel(p);
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error().find(expected), std::string::npos) << r.error();
            EXPECT_EQ(r.error().find('\n'), std::string::npos) << r.error();
        }
    }

    // JSON nested 50,000 deep would run the JSON parser off the stack.
    for (const char* file : {"deep.gltf", "deep.glb"}) {
        SCOPED_TRACE(file);
        const std::string p = Path(file);
        // The brackets match, so the text is well-formed JSON and its depth is the one reason to
        // refuse it.
        const std::string nest = std::string(50000, '[') + std::string(50000, ']');
        testing::TestGltf g = Fighter();
        g.doc["extras"] = "NEST";
        std::string text = g.doc.dump();
        // Swapped in after dump(), so that the test never builds or prints a JSON value nested
        // this deep. With its quotes the placeholder is six characters long.
        text.replace(text.find("\"NEST\""), 6, nest);
        if (std::string(file).ends_with(".gltf")) {
            std::ofstream(p) << text;
        } else {
            std::string out = "glTF";
            auto put = [&](std::uint32_t v) {
                // Lowest byte first, as GLB stores its numbers: 2 is written as 02 00 00 00.
                for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
            };
            while (text.size() % 4) text.push_back(' ');
            put(2);
            // 12 bytes of file header and 8 of chunk header make the 20. The text is already
            // padded to a multiple of four, so both lengths count the padding.
            put(static_cast<std::uint32_t>(20 + text.size()));
            put(static_cast<std::uint32_t>(text.size()));
            put(0x4E4F534Au);
            // Binary mode, so that no byte is changed on the way and the lengths above hold.
            std::ofstream(p, std::ios::binary) << out << text;
        }
        Result<ModelData> r = ReadModel(p);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error().find("nests deeper than"), std::string::npos) << r.error();
    }

    // A buffer that is short of its declared length is named without its whole data.
    testing::TestGltf big = Fighter();
    big.bin.resize(big.bin.size() + 30000, 7);
    big.WriteGltf(Path("short-buffer.gltf"));
    {
        std::ifstream in(Path("short-buffer.gltf"));
        nlohmann::json d = nlohmann::json::parse(in);
        // Declares twice as many bytes as the embedded data holds.
        d["buffers"][0]["byteLength"] = big.bin.size() * 2;
        std::ofstream(Path("short-buffer.gltf")) << d.dump();
    }
    Result<ModelData> r = ReadModel(Path("short-buffer.gltf"));
    EXPECT_FALSE(r.ok());
    // Over 30,000 bytes make more than 40,000 base64 characters, so a message that quoted the data
    // would be far past this limit.
    EXPECT_LT(r.error().size(), 120u) << r.error();
    EXPECT_EQ(r.error().find("AAAA"), std::string::npos) << "no base64 data: " << r.error();
}

// glTF skins ignore the mesh node's own transform: a skinned vertex stands at
// sum(w_i * world(joint_i) * inverseBind_i) * p, here under an armature scaled 100 and turned.
TEST(ModelReaderTest, SkinnedMeshesStandWhereTheirJointsPoseThem) {
    // The column carries its own answers: the world matrices of its nodes and the place where each
    // vertex should stand.
    const testing::SkinnedColumn column = testing::ScaledArmatureColumn();
    column.gltf.WriteGlb(Path("column.glb"));
    Result<ModelData> r = ReadModel(Path("column.glb"), {.axes = Axes::File});
    ASSERT_TRUE(r.ok()) << r.error();
    Result<FlatMesh> flat = Flatten(*r);
    ASSERT_TRUE(flat.ok()) << flat.error();
    ASSERT_EQ(flat->boneWorld.size(), 2u);
    // The joints' world matrices (scaled 100: compared at 1e-5 relative).
    ExpectNear(flat->boneWorld[0] * 0.01f, column.nodeWorld[1] * 0.01f, "root joint");
    ExpectNear(flat->boneWorld[1] * 0.01f, column.nodeWorld[2] * 0.01f, "upper joint");
    const std::vector<Vec3> posed = PosedPositions(*flat);
    ASSERT_EQ(posed.size(), column.world.size());
    // The limit grows with the distance from the origin, because at a scale of 100 the rounding of
    // floats grows too: a vertex 100 away may be off by 0.001.
    for (std::size_t v = 0; v < posed.size(); ++v)
        EXPECT_LT(glm::length(posed[v] - column.world[v]), 1e-5f * glm::length(column.world[v]))
            << "vertex " << v;

    // OBJ has no skins: a skinned mesh is written where it stands.
    Result<> w = WriteFlatMesh(Path("column.obj"), *flat, {.generator = "a test"});
    ASSERT_TRUE(w.ok()) << w.error();
    std::ifstream obj(Path("column.obj"));
    std::string first;
    std::getline(obj, first);
    EXPECT_EQ(first, "# a test") << "the caller names the writer";
    Result<ModelData> back = ReadModel(Path("column.obj"), {.axes = Axes::File});
    ASSERT_TRUE(back.ok()) << back.error();
    const std::vector<Vec3>& written = back->meshes[0].positions;
    ASSERT_EQ(written.size(), posed.size());
    for (const Vec3& p : written) {  // the OBJ reader orders vertices by first use
        // Starts larger than any distance here, then keeps the smallest one to a posed vertex, so
        // the order of vertices does not matter.
        float nearest = 1e30f;
        for (const Vec3& q : posed) nearest = std::min(nearest, glm::length(p - q));
        EXPECT_LT(nearest, 1e-5f);
    }
}

// Collada through assimp: the same skinned column as the glTF one, with its joints, weights
// and bind poses, stands where the skinning formula puts it.
TEST(ModelReaderTest, ReadsASkinnedColladaFileWithItsBones) {
    // Built from the same column as the glTF test, so both formats are held to the same places.
    const testing::SkinnedColumn column = testing::ScaledArmatureColumn();
    const testing::ColladaMesh dae = testing::ColladaColumn(column);
    ASSERT_TRUE(testing::WriteCollada(Path("column.dae"), dae));
    ASSERT_TRUE(CanRead(Path("column.dae")));

    Result<ModelData> r = ReadModel(Path("column.dae"), {.axes = Axes::File});
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->skins.size(), 1u);
    ASSERT_EQ(r->skins[0].joints.size(), 2u);
    std::vector<std::string> names;
    for (int j : r->skins[0].joints) names.push_back(r->nodes[static_cast<std::size_t>(j)].name);
    // Sorted because the order of the joints is assimp's choice; the test asks for the right set.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Root", "Upper"}));
    Result<FlatMesh> flat = Flatten(*r);
    ASSERT_TRUE(flat.ok()) << flat.error();
    EXPECT_EQ(flat->positions.size(), column.positions.size()) << "shared corners merged";
    // Each vertex's weights must add up to one, or blending its joints would pull it towards or
    // away from the origin.
    for (const BoneWeight& b : flat->boneWeights) {
        const auto& w = b.weight;
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f);
    }
    const std::vector<Vec3> posed = PosedPositions(*flat);
    for (const Vec3& p : posed) {  // assimp orders vertices its own way
        float nearest = 1e30f;
        for (const Vec3& q : column.world) nearest = std::min(nearest, glm::length(p - q));
        // Relative to the vertex's distance, as in the glTF test, since the armature scales by
        // 100.
        EXPECT_LT(nearest, 1e-5f * glm::length(p));
    }
    std::vector<std::uint32_t> tris;
    for (const auto& s : flat->submeshes) tris.insert(tris.end(), s.begin(), s.end());
    // Nearest points say nothing about how corners are joined. The volume of the triangles does: a
    // lost, doubled or wrongly joined one changes it.
    const double expected = testing::Volume(column.world, column.triangles);
    EXPECT_NEAR(testing::Volume(posed, tris), expected, 1e-4 * expected)
        << "same surface, same facing";

    // A file assimp cannot make sense of is one line, as for every other reader.
    std::ofstream(Path("junk.dae")) << "<COLLADA><library_geometries><oops";
    Result<ModelData> junk = ReadModel(Path("junk.dae"));
    EXPECT_FALSE(junk.ok());
    EXPECT_FALSE(junk.error().empty());
    EXPECT_EQ(junk.error().find('\n'), std::string::npos) << junk.error();
}

TEST(ModelReaderTest, FlattenMergesPlacedMeshesAndWritesBackWithBones) {
    Fighter().WriteGlb(Path("flat.glb"));
    Result<ModelData> r = ReadModel(Path("flat.glb"), {.axes = Axes::File});
    ASSERT_TRUE(r.ok()) << r.error();
    Result<FlatMesh> flat = Flatten(*r);
    ASSERT_TRUE(flat.ok()) << flat.error();
    const FlatMesh& f = *flat;
    // Nodes in order: the sword (node 3) before the body (node 4).
    ASSERT_EQ(f.positions.size(), 9u);
    // One for the sword and one for each of the body's two primitives.
    ASSERT_EQ(f.submeshes.size(), 3u);
    // The body's 0, 1, 2 moved up by the sword's three vertices, which come first in the merged
    // arrays.
    EXPECT_EQ(f.submeshes[1], (std::vector<std::uint32_t>{3, 4, 5}));
    // -1 stands for the sword's lack of a material.
    EXPECT_EQ(f.submeshMaterials, (std::vector<int>{-1, 0, 1}));
    // Bones: the unskinned sword's own node first (met first), then the skin's joints.
    EXPECT_EQ(f.boneNodes, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(f.boneNames, (std::vector<std::string>{"node4", "Hips", "Arm"}));
    EXPECT_EQ(f.boneWeights[0].index, (std::array<std::uint32_t, 4>{0, 0, 0, 0}));
    // The sword's vertices hang on its node bone alone, with full weight, so they move with that
    // node as they did before merging.
    EXPECT_EQ(f.boneWeights[0].weight, (std::array<float, 4>{1, 0, 0, 0}));
    // Merged vertex 3 is the body's first. The sword's bone takes place 0, so the skin's joints 0
    // and 1 become bones 1 and 2, and the unused slots move from 0 to 1 with them.
    EXPECT_EQ(f.boneWeights[3].index, (std::array<std::uint32_t, 4>{1, 2, 1, 1}));
    ExpectNear(f.boneWorld[2], FighterWorld()[2], "arm at rest");
    // A node bone has an identity bind pose: the vertices stay in the node's own space and the
    // bone's world matrix alone places them.
    ExpectNear(f.bindposes[0], Mat4(1.0f), "node bone");

    // Without the skin the meshes move to their world places.
    testing::TestGltf g = Fighter();
    // The body is node 3 in the file, though the reader lists it as 4.
    g.doc["nodes"][3].erase("skin");
    g.WriteGltf(Path("unskinned.gltf"));
    Result<ModelData> u = ReadModel(Path("unskinned.gltf"), {.axes = Axes::File});
    ASSERT_TRUE(u.ok()) << u.error();
    Result<FlatMesh> uf = Flatten(*u);
    ASSERT_TRUE(uf.ok()) << uf.error();
    // With no skin in the model there is nothing to pose, so the sword gets no node bone either.
    EXPECT_TRUE(uf->boneWeights.empty() && uf->bindposes.empty());
    // The sword's second vertex, (0, 0, 1) in its own space, put through its world matrix; the
    // sword is node 4 in the file.
    ExpectNear(uf->positions[1], Vec3(FighterWorld()[4] * Vec4(0, 0, 1, 1)), "sword tip");

    // Written and read back, the skinned mesh keeps weights, bind poses and bone places.
    for (const char* out : {"back.gltf", "back.glb"}) {
        SCOPED_TRACE(out);
        Result<> w = WriteFlatMesh(Path(out), f);
        ASSERT_TRUE(w.ok()) << w.error();
        // Weights are read as stored, so the exact comparison below tests what was written and not
        // a second normalising.
        Result<ModelData> b = ReadModel(Path(out), {.axes = Axes::File, .normalizeWeights = false});
        ASSERT_TRUE(b.ok()) << b.error();
        Result<FlatMesh> bf = Flatten(*b);
        ASSERT_TRUE(bf.ok()) << bf.error();
        EXPECT_EQ(bf->positions, f.positions)
            << "submeshes of one vertex buffer share their vertices";
        ASSERT_EQ(bf->boneWeights.size(), f.boneWeights.size());
        for (std::size_t v = 0; v < f.boneWeights.size(); ++v) {
            EXPECT_EQ(bf->boneWeights[v].weight, f.boneWeights[v].weight);
            for (std::size_t s = 0; s < 4; ++s)
                if (f.boneWeights[v].weight[s] > 0) {
                    EXPECT_EQ(bf->boneWeights[v].index[s], f.boneWeights[v].index[s]);
                }
        }
        // Bind poses must return exactly, while bone places are compared within a tolerance below,
        // since they are worked out again from the nodes.
        EXPECT_EQ(bf->bindposes, f.bindposes);
        EXPECT_EQ(bf->boneNames, f.boneNames);
        ExpectNear(bf->boneWorld[2], f.boneWorld[2], "bone place");
    }

    testing::TestGltf none = Fighter();
    none.doc["scenes"][0]["nodes"] = {5};  // a bare node: the skin is left without a user
    none.WriteGltf(Path("bones-only.gltf"));
    Result<ModelData> n = ReadModel(Path("bones-only.gltf"));
    // A model without a mesh still reads well; it is Flatten() that refuses it, as it has no
    // triangles to merge.
    ASSERT_TRUE(n.ok()) << n.error();
    Result<FlatMesh> nf = Flatten(*n);
    EXPECT_FALSE(nf.ok());
    EXPECT_NE(nf.error().find("no triangle mesh"), std::string::npos);
}

}  // namespace
}  // namespace sd::model

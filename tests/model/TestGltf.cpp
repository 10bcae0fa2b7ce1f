/*
 * Assembles small glTF 2.0 documents in memory and saves them as text with an embedded buffer or
 * as a binary container. Vertex data, indices and matrices go through one accessor function that
 * appends bytes to a shared buffer and records them in the JSON document, returning the index that
 * meshes and skins then store. Two fixtures are built on this: a small node hierarchy with varied
 * attributes and materials, and a skinned column with its expected world positions. The expected
 * matrices are computed separately with GLM, so node values in the JSON and in the matrix code
 * have to change together.
 */
#include "model/TestGltf.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <glm/gtc/matrix_transform.hpp>

namespace sd::model::testing {

namespace {

// Packs three bytes into 24 bits and cuts them into four 6-bit indices: bytes 1, 2, 3 become 0,
// 16, 8, 3, which is AQID. One or two leftover bytes are padded with equals signs, so a single
// byte 1 gives AQ==. Empty input gives an empty string.
std::string Base64(const std::vector<unsigned char>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
    }
    if (i + 1 == in.size()) {
        const unsigned v = in[i] << 16;
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        out += {k[(v >> 18) & 63], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
    }
    return out;
}

void Put32(std::string& s, std::uint32_t v) {
    // Lowest byte first, as the binary container demands on any host: 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

TestGltf::TestGltf() {
    doc = {{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", {{{"nodes", nlohmann::json::array()}}}},
           {"nodes", nlohmann::json::array()},
           {"meshes", nlohmann::json::array()},
           {"accessors", nlohmann::json::array()},
           {"bufferViews", nlohmann::json::array()}};
}

// Appends the bytes, adds a buffer view of its own for them and an accessor on top, then returns
// the accessor's index. Count is in elements, not components or bytes, and is not checked against
// the byte size. The bytes are copied as they lie in memory, which fits glTF on a little-endian
// host.
int TestGltf::Accessor(const void* data, std::size_t bytes, int componentType,
                       const std::string& type, std::size_t count, bool normalized) {
    while (bin.size() % 4) bin.push_back(0);
    // Taken after the padding, so each view starts on a multiple of four, enough for the largest
    // component used here. After three 16-bit indices, 6 bytes, the next view starts at 8.
    const std::size_t offset = bin.size();
    const auto* p = static_cast<const unsigned char*>(data);
    bin.insert(bin.end(), p, p + bytes);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    nlohmann::json a = {{"bufferView", doc["bufferViews"].size() - 1},
                        {"componentType", componentType},
                        {"type", type},
                        {"count", count}};
    if (normalized)
        a["normalized"] = true;
    doc["accessors"].push_back(a);
    return static_cast<int>(doc["accessors"].size()) - 1;
}

int TestGltf::Floats(const std::vector<float>& v, const std::string& type, int comps) {
    // The type string and comps must agree: 12 floats as VEC4 with comps 4 make 3 elements.
    return Accessor(v.data(), v.size() * 4, 5126, type, v.size() / static_cast<std::size_t>(comps));
}
int TestGltf::Vec3s(const std::vector<Vec3>& v) {
    const int a = Accessor(v.data(), v.size() * 12, 5126, "VEC3", v.size());
    // Needs at least one vector, as the bounds start from the first. glTF requires min and max on
    // POSITION accessors; normals get them too, since they share this path.
    Vec3 lo = v[0], hi = v[0];
    for (const Vec3& p : v) lo = glm::min(lo, p), hi = glm::max(hi, p);
    doc["accessors"][static_cast<std::size_t>(a)]["min"] = {lo.x, lo.y, lo.z};
    doc["accessors"][static_cast<std::size_t>(a)]["max"] = {hi.x, hi.y, hi.z};
    return a;
}
int TestGltf::Mat4s(const std::vector<Mat4>& v) {
    // GLM and glTF both store matrices column by column, so no transpose is needed here, unlike in
    // the Collada writer.
    return Accessor(v.data(), v.size() * 64, 5126, "MAT4", v.size());
}
int TestGltf::UShorts(const std::vector<std::uint16_t>& v, const std::string& type) {
    // Anything but SCALAR is counted as four components, so only SCALAR and VEC4 give a correct
    // count.
    const std::size_t comps = type == "SCALAR" ? 1 : 4;
    return Accessor(v.data(), v.size() * 2, 5123, type, v.size() / comps);
}
int TestGltf::UBytes(const std::vector<std::uint8_t>& v, const std::string& type, bool normalized) {
    // Always four bytes per element. With normalized set, a reader maps 0 to 255 onto 0 to 1, so
    // 51 means 0.2; joint indices must leave it off.
    return Accessor(v.data(), v.size(), 5121, type, v.size() / 4, normalized);
}

void TestGltf::WriteGltf(const std::string& path) const {
    // The buffer entry goes into a copy, so doc stays without one and the same object can be saved
    // in both formats.
    nlohmann::json d = doc;
    d["buffers"] = {{{"byteLength", bin.size()},
                     {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
    std::ofstream(path) << d.dump(1);
}

void TestGltf::WriteGlb(const std::string& path) const {
    nlohmann::json d = doc;
    // A buffer without a uri means the container's binary chunk. Its length is the unpadded one;
    // the chunk may be up to three bytes longer.
    d["buffers"] = {{{"byteLength", bin.size()}}};
    // Both chunks must end on a multiple of four before the sizes are taken. The JSON is filled
    // with spaces, which keep it valid, and the binary part with zeros.
    std::string json = d.dump();
    while (json.size() % 4) json.push_back(' ');
    std::vector<unsigned char> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::string out = "glTF";
    Put32(out, 2);
    // Total length: 12 bytes of file header plus 8 of chunk header before each chunk. Padded
    // chunks of 12 and 8 bytes give 48.
    Put32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + b.size()));
    Put32(out, static_cast<std::uint32_t>(json.size()));
    Put32(out, 0x4E4F534Au);  // JSON
    out += json;
    Put32(out, static_cast<std::uint32_t>(b.size()));
    Put32(out, 0x004E4942u);  // BIN
    out.append(b.begin(), b.end());
    std::ofstream(path, std::ios::binary) << out;
}

// World matrices in the node order of Fighter, each parent's matrix times the local one. The
// quarter turn about Y sends x to -z and z to x, so the arm's offset of 0.5 puts it at (1, 1,
// -0.5) and the sword lands at (1.3, 1, -0.7). Body has no transform of its own, and Stray stays
// at identity.
std::vector<Mat4> FighterWorld() {
    const Mat4 fighter = glm::translate(Mat4(1.0f), Vec3(1, 0, 0)) *
                         glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    const Mat4 hips = fighter * glm::translate(Mat4(1.0f), Vec3(0, 1, 0));
    const Mat4 arm = hips * glm::translate(Mat4(1.0f), Vec3(0.5f, 0, 0));
    const Mat4 body = fighter;
    const Mat4 sword = arm * glm::translate(Mat4(1.0f), Vec3(0.2f, 0, 0.3f));
    return {fighter, hips, arm, body, sword, Mat4(1.0f)};
}

TestGltf Fighter() {
    TestGltf g;
    auto& d = g.doc;
    const Quat r = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));
    // Children are indices into this array, so reordering the nodes also breaks the skin's joint
    // list and FighterWorld. glTF wants quaternions as x, y, z, w.
    d["nodes"] = {
        {{"name", "Fighter"},
         {"translation", {1, 0, 0}},
         {"rotation", {r.x, r.y, r.z, r.w}},
         {"children", {1, 3}}},
        {{"name", "Hips"}, {"translation", {0, 1, 0}}, {"children", {2}}},
        {{"name", "Arm"}, {"translation", {0.5, 0, 0}}, {"children", {4}}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Sword"}, {"mesh", 1}, {"translation", {0.2, 0, 0.3}}},
        {{"name", "Stray"}},
    };
    // Only node 0 is a scene root; Stray is nobody's child, so it is in the file but not in the
    // scene.
    d["scenes"][0]["nodes"] = {0};

    // The weights add up to 4, 4 and 3 instead of 1; divided by their sums they become 0.5 and 0.5
    // for the first two vertices and 1 for the last. Joint numbers index the skin's joint list,
    // not the nodes, so 0 is Hips and 1 is Arm.
    nlohmann::json p0 = {
        {"attributes",
         {{"POSITION", g.Vec3s({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})},
          {"NORMAL", g.Vec3s({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}})},
          {"TANGENT", g.Floats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, "VEC4", 4)},
          {"TEXCOORD_0", g.Floats({0, 0, 1, 0, 0, 1}, "VEC2", 2)},
          {"TEXCOORD_1", g.Floats({0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}, "VEC2", 2)},
          {"COLOR_0", g.UBytes({255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 51}, "VEC4", true)},
          {"JOINTS_0", g.UBytes({0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0}, "VEC4", false)},
          {"WEIGHTS_0", g.Floats({2, 2, 0, 0, 2, 2, 0, 0, 3, 0, 0, 0}, "VEC4", 4)}}},
        {"indices", g.UShorts({0, 1, 2})},
        {"material", 0}};
    // Carries fewer attributes than the first primitive, with no tangents, second texture
    // coordinates or colours, and hangs wholly on Arm.
    nlohmann::json p1 = {
        {"attributes",
         {{"POSITION", g.Vec3s({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}})},
          {"NORMAL", g.Vec3s({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}})},
          {"TEXCOORD_0", g.Floats({0, 0, 1, 0, 0, 1}, "VEC2", 2)},
          {"JOINTS_0", g.UBytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", false)},
          {"WEIGHTS_0", g.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4", 4)}}},
        {"indices", g.UShorts({0, 1, 2})},
        {"material", 1}};
    // Has neither indices nor material, so its three vertices form the triangle in the order
    // given.
    nlohmann::json sword = {
        {"attributes", {{"POSITION", g.Vec3s({{0, 0, 0}, {0, 0, 1}, {0, 0.1f, 0}})}}}};
    d["meshes"] = {{{"name", "BodyMesh"}, {"primitives", {p0, p1}}},
                   {{"name", "SwordMesh"}, {"primitives", {sword}}}};
    const std::vector<Mat4> world = FighterWorld();
    // The inverse binds are the inverses of the resting world matrices. Joint matrix times inverse
    // bind is thus identity, and with normalized weights the body's vertices keep their mesh
    // coordinates in the world.
    d["skins"] = {
        {{"name", "Rig"},
         {"joints", {1, 2}},
         {"inverseBindMatrices", g.Mat4s({glm::inverse(world[1]), glm::inverse(world[2])})}}};
    // Skin has an alpha of 0.5 but no alphaMode, which glTF treats as opaque; Cloth asks for
    // blending.
    d["materials"] = {
        {{"name", "Skin"},
         {"pbrMetallicRoughness",
          {{"baseColorFactor", {0.8, 0.6, 0.5, 0.5}}, {"baseColorTexture", {{"index", 0}}}}},
         {"emissiveFactor", {0.1, 0.2, 0.3}}},
        {{"name", "Cloth"},
         {"alphaMode", "BLEND"},
         {"doubleSided", true},
         {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 1.0, 1.0, 0.25}}}}}};
    d["textures"] = {{{"source", 0}}};
    // The uri is percent-encoded and stands for the file name "skin a.png".
    d["images"] = {{{"uri", "tex/skin%20a.png"}}};
    return g;
}

// The armature turns mesh z into world y and scales by 100, so the column, 0.02 long in mesh
// units, would stand 2 units tall unbent, its foot centred on (0.3, 0, 0). The upper joint sits
// halfway up, at z of 0.01, and is bent by 30 degrees relative to its bind pose.
SkinnedColumn ScaledArmatureColumn() {
    SkinnedColumn c;
    TestGltf& g = c.gltf;
    const Quat down = glm::angleAxis(glm::radians(-90.0f), Vec3(1, 0, 0));
    const Quat bend = glm::angleAxis(glm::radians(30.0f), Vec3(1, 0, 0));
    const Mat4 armature = glm::mat4_cast(down) * glm::scale(Mat4(1.0f), Vec3(100.0f));
    const Mat4 root = armature * glm::translate(Mat4(1.0f), Vec3(0.003f, 0, 0));
    const Mat4 upperBind = root * glm::translate(Mat4(1.0f), Vec3(0, 0, 0.01f));
    const Mat4 upper = upperBind * glm::mat4_cast(bend);
    // glTF ignores the transform of a skinned mesh's node, so this offset must not show up in the
    // expected positions below.
    const Mat4 body = armature * glm::translate(Mat4(1.0f), Vec3(0.5f, 0.25f, 0));
    // Where the column stands unbent: on the armature, beside the root joint.
    const Mat4 meshBind = root;
    c.nodeWorld = {armature, root, upper, body};
    g.doc["nodes"] = {
        {{"name", "Armature"},
         {"rotation", {down.x, down.y, down.z, down.w}},
         {"scale", {100, 100, 100}},
         {"children", {1, 3}}},
        {{"name", "Root"}, {"translation", {0.003, 0, 0}}, {"children", {2}}},
        {{"name", "Upper"},
         {"translation", {0, 0, 0.01}},
         {"rotation", {bend.x, bend.y, bend.z, bend.w}}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}, {"translation", {0.5, 0.25, 0}}},
    };
    g.doc["scenes"][0]["nodes"] = {0};

    const int rings = 11;
    const float h = 0.002f;
    std::vector<std::uint8_t> joints;
    std::vector<float> weights;
    for (int r = 0; r < rings; ++r) {
        const float z = 0.002f * static_cast<float>(r);
        // Rings 0 to 4 follow Root alone, ring 5 is split evenly and rings 6 to 10 follow Upper
        // alone, apart from rounding. ColladaColumn repeats this formula and must change with it.
        const float t = std::clamp((z - 0.008f) / 0.004f, 0.0f, 1.0f);
        for (const Vec2 xy : {Vec2(-h, -h), Vec2(h, -h), Vec2(h, h), Vec2(-h, h)}) {
            c.positions.push_back({xy.x, xy.y, z});
            joints.insert(joints.end(), {0, 1, 0, 0});
            weights.insert(weights.end(), {1.0f - t, t, 0.0f, 0.0f});
        }
    }
    auto quad = [&](std::uint32_t a, std::uint32_t b, std::uint32_t cc, std::uint32_t d) {
        c.triangles.insert(c.triangles.end(), {a, b, cc, a, cc, d});
    };
    for (std::uint32_t r = 0; r + 1 < rings; ++r)
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Corner k of ring r is vertex 4 * r + k, and the modulo joins the last corner to the
            // first: r = 0, k = 3 gives a = 3 and b = 0.
            const std::uint32_t a = 4 * r + k, b = 4 * r + (k + 1) % 4;
            quad(a, b, b + 4, a + 4);
        }
    // The bottom runs backwards so that it faces down while the top faces up. With the sides wound
    // outwards too, the surface is closed and Volume comes out positive for it.
    quad(3, 2, 1, 0);
    const std::uint32_t top = 4 * (rings - 1);
    quad(top, top + 1, top + 2, top + 3);

    const std::vector<Mat4> inverseBind = {glm::inverse(root) * meshBind,
                                           glm::inverse(upperBind) * meshBind};
    // Linear blend skinning worked out by hand: Root's product is the root matrix itself, while
    // Upper's bends the mesh about the upper joint. The two weights add up to 1, so the blend
    // needs no division.
    const Mat4 skin[2] = {root * inverseBind[0], upper * inverseBind[1]};
    for (std::size_t v = 0; v < c.positions.size(); ++v) {
        const float w0 = weights[4 * v], w1 = weights[4 * v + 1];
        c.world.push_back(Vec3((w0 * skin[0] + w1 * skin[1]) * Vec4(c.positions[v], 1.0f)));
    }
    std::vector<std::uint32_t> idx32 = c.triangles;
    nlohmann::json prim = {
        {"attributes",
         {{"POSITION", g.Vec3s(c.positions)},
          {"JOINTS_0", g.UBytes(joints, "VEC4", false)},
          {"WEIGHTS_0", g.Floats(weights, "VEC4", 4)}}},
        {"indices", g.Accessor(idx32.data(), idx32.size() * 4, 5125, "SCALAR", idx32.size())}};
    g.doc["meshes"] = {{{"name", "Column"}, {"primitives", {prim}}}};
    g.doc["skins"] = {
        {{"name", "Rig"}, {"joints", {1, 2}}, {"inverseBindMatrices", g.Mat4s(inverseBind)}}};
    return c;
}

// Sums the signed volumes of the tetrahedra between the origin and each triangle. For a closed
// mesh the parts outside cancel, wherever the origin lies; outward winding gives a positive result
// and a mirrored mesh a negative one. The triangle (1,0,0), (0,1,0), (0,0,1) adds 1/6. Doubles
// limit the rounding loss when large terms cancel.
double Volume(const std::vector<Vec3>& p, const std::vector<std::uint32_t>& t) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        const glm::dvec3 a(p[t[i]]), b(p[t[i + 1]]), c(p[t[i + 2]]);
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// The process id keeps test runs that go on at the same time apart, while repeated calls within
// one process share a folder. An existing folder is no error; failure to create it throws.
std::string TempFolder() {
    const auto d =
        std::filesystem::temp_directory_path() / ("sd_model_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

}  // namespace sd::model::testing

/*
 * Turns one flat mesh into a model file, with the target's extension choosing between two writers.
 * The OBJ path builds the whole text in memory, baking a skinned mesh into its pose first, and
 * writes it with one call. The glTF path fills a tinygltf model whose single buffer grows by one
 * aligned block per vertex attribute, index list or matrix array, then hands it to the library to
 * save. Both report failure through the returned Result and keep no state between calls.
 */
#include "platform/model/ModelWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <string_view>

#include "platform/model/detail/FileExtension.h"
#include "platform/model/detail/TinyGltf.h"

namespace sd::model {

namespace {

// OBJ text is made in memory with std::to_chars (the shortest text that reads back to the same
// float) and written in one go.
class ObjText {
public:
    void Text(std::string_view t) { out_.append(t); }
    void Char(char c) { out_.push_back(c); }
    void Number(float f) {
        char buf[32];
        // std::to_chars adds no terminating zero, so the text ends at r.ptr and is appended by
        // that range. It also ignores the locale, so the decimal separator is a point on every
        // machine.
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        out_.append(buf, r.ptr);
    }
    void Index(std::uint64_t i) {
        // The largest 64-bit value has 20 digits, so 24 characters hold any index.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, i);
        out_.append(buf, r.ptr);
    }
    void Reserve(std::size_t n) { out_.reserve(n); }
    const std::string& str() const { return out_; }

private:
    std::string out_;
};

Result<> WriteObj(const std::string& path, const FlatMesh& skinned, const WriteOptions& options) {
    FlatMesh baked;
    // Baking changes the vertices and the caller's mesh is const, so a skinned mesh is copied
    // first. An unskinned one is used in place through the reference below, without a copy.
    if (!skinned.boneWeights.empty()) {
        baked = skinned;
        BakePose(baked);
    }
    const FlatMesh& m = skinned.boneWeights.empty() ? skinned : baked;
    const bool t = !m.uvs[0].empty(), n = !m.normals.empty();
    ObjText o;
    // Only an estimate to avoid repeated reallocation: 1000 vertices with UVs and 500 triangles
    // reserve 80000 + 20000 bytes. Longer text still fits, because the string grows.
    o.Reserve(m.positions.size() * (t ? 80 : 40) + m.TriangleCount() * (t || n ? 40 : 20));
    if (!options.generator.empty()) {
        o.Text("# ");
        o.Text(options.generator);
        o.Char('\n');
    }
    // Writes one line of a tag and `count` floats read from consecutive memory, so the vector
    // types passed in must hold their components tightly packed.
    auto numbers = [&](const char* tag, const float* v, int count) {
        o.Text(tag);
        for (int k = 0; k < count; ++k) {
            o.Char(' ');
            o.Number(v[k]);
        }
        o.Char('\n');
    };
    for (const Vec3& p : m.positions) numbers("v", &p.x, 3);
    if (t)
        for (const Vec2& u : m.uvs[0]) numbers("vt", &u.x, 2);
    if (n)
        for (const Vec3& q : m.normals) numbers("vn", &q.x, 3);
    // Each submesh gets its group line even when it has no triangles, so group numbers match
    // submesh indices.
    for (std::size_t s = 0; s < m.submeshes.size(); ++s) {
        o.Text("g submesh");
        o.Index(s);
        o.Char('\n');
        const auto& tri = m.submeshes[s];
        // Testing k + 2 keeps the reads inside the list and drops an incomplete last triangle: 7
        // indices give triangles at 0 and 3, and the seventh is ignored.
        for (std::size_t k = 0; k + 2 < tri.size(); k += 3) {
            o.Char('f');
            for (std::size_t c = 0; c < 3; ++c) {
                // OBJ counts from 1. Widening before the addition keeps the largest 32-bit index
                // from wrapping to 0.
                const std::uint64_t i = std::uint64_t{tri[k + c]} + 1;
                o.Char(' ');
                o.Index(i);
                // One index serves position, UV and normal, since the arrays run in parallel.
                // Vertex 5 becomes "5/5/5" with both, "5/5" with UVs only, "5//5" with normals
                // only and "5" with neither.
                if (t || n) {
                    o.Char('/');
                    if (t)
                        o.Index(i);
                }
                if (n) {
                    o.Char('/');
                    o.Index(i);
                }
            }
            o.Char('\n');
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return Fail("cannot create the file");
    const bool written = std::fwrite(o.str().data(), 1, o.str().size(), f) == o.str().size();
    // Closing flushes buffered data and can fail by itself, for instance on a full disk. It stands
    // first in the condition so the file is closed after a short write too.
    if (std::fclose(f) != 0 || !written)
        return Fail("writing failed");
    return Ok();
}

// Appends raw bytes to the buffer as a new buffer view and accessor; returns the accessor index.
int AddAccessor(tinygltf::Model& model, const void* data, std::size_t bytes, std::size_t count,
                int componentType, int type, int target) {
    // The padding must come before byteOffset is taken: glTF wants accessor data aligned to its
    // component size, and 4 covers floats, 32-bit indices and 16-bit joints. A buffer of 10 bytes
    // is padded to 12, and the view starts there.
    auto& buf = model.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buf.size();
    view.byteLength = bytes;
    // A target of 0 leaves the field unset, as for inverse bind matrices, which are neither vertex
    // nor index data.
    if (target)
        view.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    model.bufferViews.push_back(view);
    tinygltf::Accessor acc;
    acc.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    acc.byteOffset = 0;
    acc.componentType = componentType;
    acc.count = count;
    acc.type = type;
    model.accessors.push_back(acc);
    return static_cast<int>(model.accessors.size()) - 1;
}

Result<> WriteGltf(const std::string& path, bool binary, const FlatMesh& m,
                   const WriteOptions& options) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = options.generator;
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
    const std::size_t n = m.positions.size();
    // A mesh without vertices or triangles skips all of this and is saved as a scene with no
    // nodes. The bounds below rely on it when they start from positions[0].
    if (n > 0 && m.TriangleCount() > 0) {
        tinygltf::Mesh mesh;
        const int F = TINYGLTF_COMPONENT_TYPE_FLOAT;
        const int AB = TINYGLTF_TARGET_ARRAY_BUFFER;
        std::map<std::string, int> attrs;
        {
            const int a =
                AddAccessor(model, m.positions.data(), n * 12, n, F, TINYGLTF_TYPE_VEC3, AB);
            Vec3 lo = m.positions[0], hi = m.positions[0];
            for (const Vec3& p : m.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            // glTF requires the minimum and maximum on the POSITION accessor.
            model.accessors[static_cast<std::size_t>(a)].minValues = {lo.x, lo.y, lo.z};
            model.accessors[static_cast<std::size_t>(a)].maxValues = {hi.x, hi.y, hi.z};
            attrs["POSITION"] = a;
        }
        if (!m.normals.empty())
            attrs["NORMAL"] =
                AddAccessor(model, m.normals.data(), n * 12, n, F, TINYGLTF_TYPE_VEC3, AB);
        if (!m.tangents.empty())
            attrs["TANGENT"] =
                AddAccessor(model, m.tangents.data(), n * 16, n, F, TINYGLTF_TYPE_VEC4, AB);
        for (std::size_t k = 0; k < 4; ++k)
            if (!m.uvs[k].empty())
                attrs["TEXCOORD_" + std::to_string(k)] =
                    AddAccessor(model, m.uvs[k].data(), n * 8, n, F, TINYGLTF_TYPE_VEC2, AB);
        if (!m.colors.empty())
            attrs["COLOR_0"] =
                AddAccessor(model, m.colors.data(), n * 16, n, F, TINYGLTF_TYPE_VEC4, AB);
        const bool skinned = !m.boneWeights.empty() && !m.bindposes.empty();
        if (skinned) {
            // Joints are stored as unsigned shorts; with 65535 bones the highest index is 65534,
            // which fits.
            if (m.bindposes.size() > 65535)
                return Fail("more than 65535 bones");
            std::vector<std::uint16_t> j(4 * n);
            std::vector<float> w(4 * n);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t s = 0; s < 4; ++s) {
                    // A slot without weight names no bone, whatever index it holds.
                    const BoneWeight& bw = m.boneWeights[i];
                    // Weights (0.7, 0.3, 0, 0) with indices (2, 5, 9, 9) are stored as joints (2,
                    // 5, 0, 0). Negative weights become 0 as well.
                    const bool used = bw.weight[s] > 0;
                    j[4 * i + s] = static_cast<std::uint16_t>(used ? bw.index[s] : 0);
                    w[4 * i + s] = used ? bw.weight[s] : 0.0f;
                }
            attrs["JOINTS_0"] =
                AddAccessor(model, j.data(), j.size() * 2, n,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, AB);
            attrs["WEIGHTS_0"] =
                AddAccessor(model, w.data(), w.size() * 4, n, F, TINYGLTF_TYPE_VEC4, AB);
        }
        for (const auto& sm : m.submeshes) {
            if (sm.empty())
                continue;
            tinygltf::Primitive p;
            // All primitives share the same vertex accessors and differ only in their indices,
            // which count from the start of the whole vertex array.
            p.attributes = attrs;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            p.indices = AddAccessor(model, sm.data(), sm.size() * 4, sm.size(),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                    TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
            mesh.primitives.push_back(p);
        }
        model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.mesh = 0;
        node.name = "piece";
        if (skinned) {
            tinygltf::Skin skin;
            std::vector<float> ibm;
            // Both glm and glTF keep matrices by column, so e / 4 is the column and e % 4 the row:
            // element 12 is b[3][0], the x translation.
            for (const Mat4& b : m.bindposes)
                for (int e = 0; e < 16; ++e) ibm.push_back(b[e / 4][e % 4]);
            skin.inverseBindMatrices = AddAccessor(model, ibm.data(), ibm.size() * 4,
                                                   m.bindposes.size(), F, TINYGLTF_TYPE_MAT4, 0);
            // Joints go in bone order, because JOINTS_0 values are positions in skin.joints and
            // the inverse bind matrices are matched by the same position.
            for (std::size_t b = 0; b < m.bindposes.size(); ++b) {
                tinygltf::Node joint;
                joint.name = b < m.boneNames.size() ? m.boneNames[b] : "bone" + std::to_string(b);
                // Each joint is a root of the scene with no parent, so its local matrix is its
                // world matrix. A bone past the end of boneWorld gets the identity.
                const Mat4 g = b < m.boneWorld.size() ? m.boneWorld[b] : Mat4(1.0f);
                for (int e = 0; e < 16; ++e) joint.matrix.push_back(g[e / 4][e % 4]);
                model.nodes.push_back(joint);
                skin.joints.push_back(static_cast<int>(model.nodes.size()) - 1);
                model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size()) - 1);
            }
            model.skins.push_back(skin);
            node.skin = 0;
        }
        model.nodes.push_back(node);
        model.scenes[0].nodes.push_back(static_cast<int>(model.nodes.size()) - 1);
    }
    model.buffers[0].uri.clear();
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, so one file holds everything; the text form is indented
    // and the binary form is not.
    if (!writer.WriteGltfSceneToFile(&model, path, true, true, !binary, binary))
        return Fail("writing failed");
    return Ok();
}

}  // namespace

Result<> WriteFlatMesh(const std::string& path, const FlatMesh& mesh, const WriteOptions& options) {
    const std::string ext = detail::FileExtension(path);
    if (ext == "gltf")
        return WriteGltf(path, false, mesh, options);
    if (ext == "glb")
        return WriteGltf(path, true, mesh, options);
    if (ext == "obj")
        return WriteObj(path, mesh, options);
    return Fail("unsupported output type \"." + ext + "\" (expected .gltf, .glb or .obj)");
}

}  // namespace sd::model

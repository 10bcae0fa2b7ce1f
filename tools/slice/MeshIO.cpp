// glTF 2.0 and OBJ reading and writing for saberduel-slice. The one home of the tinygltf and stb
// implementations in this tool.
#define TINYGLTF_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <tiny_gltf.h>

#include "slice/MeshIO.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

namespace sd::slicing::io {

namespace {

std::string Extension(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return {};
    std::string e = path.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

// ---------------------------------------------------------------- glTF reading

// Reads `comps` components per element of an accessor as floats (normalised integers scaled).
bool ReadFloats(const tinygltf::Model& m, int accessor, int comps, std::vector<float>& out,
                std::string& err) {
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) {
        err = "accessor " + std::to_string(accessor) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[accessor];
    if (a.sparse.isSparse) {
        err = "sparse accessors are not supported";
        return false;
    }
    const int have = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    if (have < comps) {
        err = "accessor " + std::to_string(accessor) + " has " + std::to_string(have) +
              " components, needs " + std::to_string(comps);
        return false;
    }
    out.assign(a.count * static_cast<std::size_t>(comps), 0.0f);
    if (a.bufferView < 0)
        return true;  // all zeros
    if (a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        err = "buffer view " + std::to_string(a.bufferView) + " does not exist";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[a.bufferView];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
        err = "buffer " + std::to_string(v.buffer) + " does not exist";
        return false;
    }
    const auto& data = m.buffers[v.buffer].data;
    const int csize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (csize <= 0) {
        err = "accessor " + std::to_string(accessor) + " has an unknown component type";
        return false;
    }
    const std::size_t stride = v.byteStride ? v.byteStride : static_cast<std::size_t>(csize * have);
    const std::size_t base = v.byteOffset + a.byteOffset;
    if (a.count > 0 &&
        base + stride * (a.count - 1) + static_cast<std::size_t>(csize * have) > data.size()) {
        err = "accessor " + std::to_string(accessor) + " runs past the end of its buffer";
        return false;
    }
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = data.data() + base + stride * i;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * csize;
            float f = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&f, q, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    f = *q / (a.normalized ? 255.0f : 1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto s = static_cast<std::int8_t>(*q);
                    f = a.normalized ? std::max(s / 127.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, q, 2);
                    f = s / (a.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, q, 2);
                    f = a.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t s;
                    std::memcpy(&s, q, 4);
                    f = static_cast<float>(s);
                    break;
                }
                default:
                    err = "unsupported component type";
                    return false;
            }
            out[i * comps + c] = f;
        }
    }
    return true;
}

Mat4 NodeLocal(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = static_cast<float>(n.matrix[i]);
        return m;
    }
    Mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(n.translation[0], n.translation[1], n.translation[2]));
    if (n.rotation.size() == 4)
        m = m * glm::mat4_cast(glm::normalize(
                    Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                         static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]))));
    if (n.scale.size() == 3)
        m = glm::scale(m, Vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

struct Prim {
    MeshArrays arrays;     // one submesh
    bool skinned = false;  // bone weights refer to skin-local joints
    int skin = -1;
    int node = -1;
};

bool LoadGltf(const std::string& path, bool binary, LoadedMesh& out, std::string& err) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string warn;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&model, &err, &warn, path);
    if (!ok) {
        // tinygltf's messages span lines; the tool reports one.
        std::replace(err.begin(), err.end(), '\n', ' ');
        while (!err.empty() && err.back() == ' ') err.pop_back();
        if (err.empty())
            err = "not a readable glTF file";
        return false;
    }
    if (model.scenes.empty()) {
        err = "the file has no scene";
        return false;
    }
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex >= static_cast<int>(model.scenes.size())) {
        err = "the default scene does not exist";
        return false;
    }
    // World matrices of every node reached from the scene, and the mesh nodes in traversal order.
    std::vector<Mat4> global(model.nodes.size(), Mat4(1.0f));
    std::vector<int> meshNodes;
    std::vector<std::pair<int, Mat4>> stack;
    for (auto it = model.scenes[sceneIndex].nodes.rbegin();
         it != model.scenes[sceneIndex].nodes.rend(); ++it)
        stack.push_back({*it, Mat4(1.0f)});
    std::vector<char> seen(model.nodes.size(), 0);
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        if (n < 0 || n >= static_cast<int>(model.nodes.size()) || seen[n]) {
            err = "the node hierarchy is invalid";
            return false;
        }
        seen[n] = 1;
        global[n] = parent * NodeLocal(model.nodes[n]);
        if (model.nodes[n].mesh >= 0)
            meshNodes.push_back(n);
        const auto& ch = model.nodes[n].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back({*it, global[n]});
    }
    // Joints are placed by their own world matrices even when outside the scene's hierarchy walk.
    std::vector<Prim> prims;
    bool anySkin = false;
    for (int n : meshNodes) {
        const tinygltf::Node& node = model.nodes[n];
        if (node.mesh >= static_cast<int>(model.meshes.size())) {
            err = "node " + std::to_string(n) + " names a mesh that does not exist";
            return false;
        }
        for (const tinygltf::Primitive& p : model.meshes[node.mesh].primitives) {
            if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
                continue;  // points and lines
            auto pos = p.attributes.find("POSITION");
            if (pos == p.attributes.end())
                continue;
            Prim pr;
            pr.node = n;
            std::vector<float> f;
            if (!ReadFloats(model, pos->second, 3, f, err))
                return false;
            const std::size_t count = f.size() / 3;
            for (std::size_t i = 0; i < count; ++i)
                pr.arrays.vertices.push_back({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (int a = attr("NORMAL"); a >= 0) {
                if (!ReadFloats(model, a, 3, f, err))
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    pr.arrays.normals.push_back({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
            }
            if (int a = attr("TANGENT"); a >= 0) {
                if (!ReadFloats(model, a, 4, f, err))
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    pr.arrays.tangents.push_back(
                        {f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]});
            }
            for (int k = 0; k < 4; ++k) {
                if (int a = attr(("TEXCOORD_" + std::to_string(k)).c_str()); a >= 0) {
                    if (!ReadFloats(model, a, 2, f, err))
                        return false;
                    for (std::size_t i = 0; i < count; ++i)
                        pr.arrays.uv[k].push_back({f[2 * i], f[2 * i + 1]});
                }
            }
            if (int a = attr("COLOR_0"); a >= 0) {
                const int comps = model.accessors[a].type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
                if (!ReadFloats(model, a, comps, f, err))
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    pr.arrays.colors.push_back({f[comps * i], f[comps * i + 1], f[comps * i + 2],
                                                comps == 4 ? f[comps * i + 3] : 1.0f});
            }
            const int joints = attr("JOINTS_0"), weights = attr("WEIGHTS_0");
            if (node.skin >= 0 && joints >= 0 && weights >= 0) {
                if (node.skin >= static_cast<int>(model.skins.size())) {
                    err = "node " + std::to_string(n) + " names a skin that does not exist";
                    return false;
                }
                std::vector<float> j, w;
                if (!ReadFloats(model, joints, 4, j, err) || !ReadFloats(model, weights, 4, w, err))
                    return false;
                const int jointCount = static_cast<int>(model.skins[node.skin].joints.size());
                for (std::size_t i = 0; i < count; ++i) {
                    BoneWeight bw;
                    for (int s = 0; s < 4; ++s) {
                        const int ji = static_cast<int>(j[4 * i + s]);
                        if (ji < 0 || ji >= jointCount) {
                            err = "a vertex names joint " + std::to_string(ji) +
                                  " of a skin with " + std::to_string(jointCount) + " joints";
                            return false;
                        }
                        bw.boneIndex[s] = ji;
                        bw.weight[s] = w[4 * i + s];
                    }
                    pr.arrays.boneWeights.push_back(bw);
                }
                pr.skinned = true;
                pr.skin = node.skin;
                anySkin = true;
            }
            std::vector<std::int32_t> idx;
            if (p.indices >= 0) {
                if (!ReadFloats(model, p.indices, 1, f, err))
                    return false;
                for (float x : f) {
                    if (x < 0 || x >= static_cast<float>(count)) {
                        err = "a triangle index is out of range";
                        return false;
                    }
                    idx.push_back(static_cast<std::int32_t>(x));
                }
            } else {
                for (std::size_t i = 0; i < count; ++i) idx.push_back(static_cast<std::int32_t>(i));
            }
            idx.resize(idx.size() / 3 * 3);
            pr.arrays.subMeshes = {std::move(idx)};
            prims.push_back(std::move(pr));
        }
    }
    if (prims.empty()) {
        err = "the default scene holds no triangle mesh";
        return false;
    }

    // Bones: every joint of every used skin (with its inverse bind matrix), then one bone per
    // unskinned mesh node so that one skinned copy can hold both kinds.
    std::map<int, int> skinBase, nodeBone;
    MeshArrays& M = out.mesh;
    if (anySkin) {
        for (const Prim& pr : prims) {
            if (pr.skinned && !skinBase.count(pr.skin)) {
                const tinygltf::Skin& skin = model.skins[pr.skin];
                skinBase[pr.skin] = static_cast<int>(out.boneWorld.size());
                std::vector<float> ibm;
                if (skin.inverseBindMatrices >= 0 &&
                    !ReadFloats(model, skin.inverseBindMatrices, 16, ibm, err))
                    return false;
                for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                    const int jn = skin.joints[j];
                    if (jn < 0 || jn >= static_cast<int>(model.nodes.size())) {
                        err = "a skin names a joint node that does not exist";
                        return false;
                    }
                    Mat4 bind(1.0f);
                    if (!ibm.empty())
                        for (int e = 0; e < 16; ++e) bind[e / 4][e % 4] = ibm[16 * j + e];
                    M.bindposes.push_back(bind);
                    out.boneWorld.push_back(global[jn]);
                    out.boneNames.push_back(model.nodes[jn].name.empty()
                                                ? "joint" + std::to_string(jn)
                                                : model.nodes[jn].name);
                }
            } else if (!pr.skinned && !nodeBone.count(pr.node)) {
                nodeBone[pr.node] = static_cast<int>(out.boneWorld.size());
                M.bindposes.push_back(Mat4(1.0f));
                out.boneWorld.push_back(global[pr.node]);
                out.boneNames.push_back("node" + std::to_string(pr.node));
            }
        }
    }
    bool hasN = false, hasT = false, hasC = false, hasUV[4] = {false, false, false, false};
    for (const Prim& pr : prims) {
        hasN |= !pr.arrays.normals.empty();
        hasT |= !pr.arrays.tangents.empty();
        hasC |= !pr.arrays.colors.empty();
        for (int k = 0; k < 4; ++k) hasUV[k] |= !pr.arrays.uv[k].empty();
    }
    for (const Prim& pr : prims) {
        const MeshArrays& a = pr.arrays;
        const std::size_t n = a.vertices.size();
        const int base = static_cast<int>(M.vertices.size());
        const Mat4 g = global[pr.node];
        const Mat3 lin(g);
        const Mat3 nrm = glm::transpose(glm::inverse(lin));
        for (std::size_t i = 0; i < n; ++i) {
            if (anySkin) {
                M.vertices.push_back(a.vertices[i]);
            } else {
                M.vertices.push_back(Vec3(g * Vec4(a.vertices[i], 1.0f)));
            }
            if (hasN) {
                const Vec3 v = a.normals.empty() ? Vec3(0, 1, 0) : a.normals[i];
                M.normals.push_back(anySkin ? v : glm::normalize(nrm * v));
            }
            if (hasT) {
                const Vec4 t = a.tangents.empty() ? Vec4(1, 0, 0, 1) : a.tangents[i];
                M.tangents.push_back(anySkin ? t : Vec4(lin * Vec3(t), t.w));
            }
            if (hasC)
                M.colors.push_back(a.colors.empty() ? Vec4(1.0f) : a.colors[i]);
            for (int k = 0; k < 4; ++k)
                if (hasUV[k])
                    M.uv[k].push_back(a.uv[k].empty() ? Vec2(0.0f) : a.uv[k][i]);
            if (anySkin) {
                BoneWeight bw;
                if (pr.skinned) {
                    bw = a.boneWeights[i];
                    for (auto& b : bw.boneIndex) b += skinBase[pr.skin];
                } else {
                    bw.boneIndex = {nodeBone[pr.node], 0, 0, 0};
                    bw.weight = {1.0f, 0.0f, 0.0f, 0.0f};
                }
                M.boneWeights.push_back(bw);
            }
        }
        std::vector<std::int32_t> tris = a.subMeshes[0];
        for (auto& t : tris) t += base;
        M.subMeshes.push_back(std::move(tris));
    }
    return true;
}

// ---------------------------------------------------------------- OBJ reading

bool LoadObj(const std::string& path, LoadedMesh& out, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot open the file";
        return false;
    }
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    std::map<std::tuple<int, int, int>, int> unique;
    MeshArrays& M = out.mesh;
    std::vector<std::tuple<int, int, int>> corners;  // per merged vertex
    M.subMeshes.emplace_back();
    std::string line;
    int lineNo = 0;
    bool anyT = false, anyN = false;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string tag;
        if (!(s >> tag) || tag[0] == '#')
            continue;
        auto bad = [&](const std::string& what) {
            err = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        if (tag == "v") {
            Vec3 p;
            if (!(s >> p.x >> p.y >> p.z))
                return bad("a vertex needs three numbers");
            v.push_back(p);
        } else if (tag == "vt") {
            Vec2 t;
            if (!(s >> t.x >> t.y))
                return bad("a texture coordinate needs two numbers");
            vt.push_back(t);
        } else if (tag == "vn") {
            Vec3 n;
            if (!(s >> n.x >> n.y >> n.z))
                return bad("a normal needs three numbers");
            vn.push_back(n);
        } else if (tag == "usemtl" || tag == "g" || tag == "o") {
            if (!M.subMeshes.back().empty())
                M.subMeshes.emplace_back();
        } else if (tag == "f") {
            std::vector<int> face;
            std::string c;
            while (s >> c) {
                int idx[3] = {0, 0, 0};
                int k = 0;
                std::string part;
                std::istringstream cs(c);
                while (k < 3 && std::getline(cs, part, '/')) {
                    if (!part.empty()) {
                        try {
                            idx[k] = std::stoi(part);
                        } catch (...) {
                            return bad("a face corner is not a number: " + c);
                        }
                    }
                    ++k;
                }
                auto resolve = [](int i, std::size_t n) {
                    return i < 0 ? static_cast<int>(n) + i : i - 1;
                };
                const int pi = resolve(idx[0], v.size());
                const int ti = idx[1] ? resolve(idx[1], vt.size()) : -1;
                const int ni = idx[2] ? resolve(idx[2], vn.size()) : -1;
                if (pi < 0 || pi >= static_cast<int>(v.size()) ||
                    ti >= static_cast<int>(vt.size()) || ni >= static_cast<int>(vn.size()) ||
                    (idx[1] && ti < 0) || (idx[2] && ni < 0))
                    return bad("a face names a vertex that does not exist");
                anyT |= ti >= 0;
                anyN |= ni >= 0;
                auto key = std::make_tuple(pi, ti, ni);
                auto [it, isNew] = unique.emplace(key, static_cast<int>(corners.size()));
                if (isNew)
                    corners.push_back(key);
                face.push_back(it->second);
            }
            if (face.size() < 3)
                return bad("a face needs three corners");
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                M.subMeshes.back().insert(M.subMeshes.back().end(),
                                          {face[0], face[k], face[k + 1]});
        }
    }
    if (M.subMeshes.back().empty() && M.subMeshes.size() > 1)
        M.subMeshes.pop_back();
    if (corners.empty()) {
        err = "the file holds no faces";
        return false;
    }
    for (auto [pi, ti, ni] : corners) {
        M.vertices.push_back(v[pi]);
        if (anyT)
            M.uv[0].push_back(ti >= 0 ? vt[ti] : Vec2(0.0f));
        if (anyN)
            M.normals.push_back(ni >= 0 ? vn[ni] : Vec3(0, 1, 0));
    }
    return true;
}

// ---------------------------------------------------------------- writing

bool SaveObj(const std::string& path, const MeshArrays& m, std::string& err) {
    std::ofstream o(path);
    if (!o) {
        err = "cannot create the file";
        return false;
    }
    o.precision(9);
    o << "# saberduel-slice\n";
    for (const Vec3& p : m.vertices) o << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
    const bool t = !m.uv[0].empty(), n = !m.normals.empty();
    if (t)
        for (const Vec2& u : m.uv[0]) o << "vt " << u.x << ' ' << u.y << '\n';
    if (n)
        for (const Vec3& q : m.normals) o << "vn " << q.x << ' ' << q.y << ' ' << q.z << '\n';
    for (std::size_t s = 0; s < m.subMeshes.size(); ++s) {
        o << "g submesh" << s << '\n';
        const auto& tri = m.subMeshes[s];
        for (std::size_t k = 0; k + 2 < tri.size(); k += 3) {
            o << 'f';
            for (int c = 0; c < 3; ++c) {
                const int i = tri[k + c] + 1;
                o << ' ' << i;
                if (t || n)
                    o << '/' << (t ? std::to_string(i) : "");
                if (n)
                    o << '/' << i;
            }
            o << '\n';
        }
    }
    o.flush();
    if (!o) {
        err = "writing failed";
        return false;
    }
    return true;
}

// Appends raw bytes to the buffer as a new buffer view and accessor; returns the accessor index.
int AddAccessor(tinygltf::Model& model, const void* data, std::size_t bytes, std::size_t count,
                int componentType, int type, int target) {
    auto& buf = model.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buf.size();
    view.byteLength = bytes;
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

bool SaveGltf(const std::string& path, bool binary, const MeshArrays& m,
              const std::vector<Mat4>& boneWorld, const std::vector<std::string>& boneNames,
              std::string& err) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "saberduel-slice";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
    const std::size_t n = m.vertices.size();
    std::size_t triangles = 0;
    for (const auto& s : m.subMeshes) triangles += s.size() / 3;
    if (n > 0 && triangles > 0) {
        tinygltf::Mesh mesh;
        const int F = TINYGLTF_COMPONENT_TYPE_FLOAT;
        const int AB = TINYGLTF_TARGET_ARRAY_BUFFER;
        std::map<std::string, int> attrs;
        {
            const int a =
                AddAccessor(model, m.vertices.data(), n * 12, n, F, TINYGLTF_TYPE_VEC3, AB);
            Vec3 lo = m.vertices[0], hi = m.vertices[0];
            for (const Vec3& p : m.vertices) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            model.accessors[a].minValues = {lo.x, lo.y, lo.z};
            model.accessors[a].maxValues = {hi.x, hi.y, hi.z};
            attrs["POSITION"] = a;
        }
        if (!m.normals.empty())
            attrs["NORMAL"] =
                AddAccessor(model, m.normals.data(), n * 12, n, F, TINYGLTF_TYPE_VEC3, AB);
        if (!m.tangents.empty())
            attrs["TANGENT"] =
                AddAccessor(model, m.tangents.data(), n * 16, n, F, TINYGLTF_TYPE_VEC4, AB);
        for (int k = 0; k < 4; ++k)
            if (!m.uv[k].empty())
                attrs["TEXCOORD_" + std::to_string(k)] =
                    AddAccessor(model, m.uv[k].data(), n * 8, n, F, TINYGLTF_TYPE_VEC2, AB);
        if (!m.colors.empty())
            attrs["COLOR_0"] =
                AddAccessor(model, m.colors.data(), n * 16, n, F, TINYGLTF_TYPE_VEC4, AB);
        const bool skinned = !m.boneWeights.empty() && !m.bindposes.empty();
        if (skinned) {
            if (m.bindposes.size() > 65535) {
                err = "more than 65535 bones";
                return false;
            }
            std::vector<std::uint16_t> j(4 * n);
            std::vector<float> w(4 * n);
            for (std::size_t i = 0; i < n; ++i)
                for (int s = 0; s < 4; ++s) {
                    j[4 * i + s] = static_cast<std::uint16_t>(
                        m.boneWeights[i].weight[s] > 0 ? m.boneWeights[i].boneIndex[s] : 0);
                    w[4 * i + s] =
                        m.boneWeights[i].weight[s] > 0 ? m.boneWeights[i].weight[s] : 0.0f;
                }
            attrs["JOINTS_0"] =
                AddAccessor(model, j.data(), j.size() * 2, n,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, AB);
            attrs["WEIGHTS_0"] =
                AddAccessor(model, w.data(), w.size() * 4, n, F, TINYGLTF_TYPE_VEC4, AB);
        }
        for (const auto& sm : m.subMeshes) {
            if (sm.empty())
                continue;
            tinygltf::Primitive p;
            p.attributes = attrs;
            p.mode = TINYGLTF_MODE_TRIANGLES;
            std::vector<std::uint32_t> idx(sm.begin(), sm.end());
            p.indices = AddAccessor(model, idx.data(), idx.size() * 4, idx.size(),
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
            for (const Mat4& b : m.bindposes)
                for (int e = 0; e < 16; ++e) ibm.push_back(b[e / 4][e % 4]);
            skin.inverseBindMatrices = AddAccessor(model, ibm.data(), ibm.size() * 4,
                                                   m.bindposes.size(), F, TINYGLTF_TYPE_MAT4, 0);
            for (std::size_t b = 0; b < m.bindposes.size(); ++b) {
                tinygltf::Node joint;
                joint.name = b < boneNames.size() ? boneNames[b] : "bone" + std::to_string(b);
                const Mat4 g = b < boneWorld.size() ? boneWorld[b] : Mat4(1.0f);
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
    if (!writer.WriteGltfSceneToFile(&model, path, true, true, !binary, binary)) {
        err = "writing failed";
        return false;
    }
    return true;
}

}  // namespace

bool LoadMesh(const std::string& path, LoadedMesh& out, std::string& error) {
    out = LoadedMesh{};
    const std::string ext = Extension(path);
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) {
            error = "cannot open the file";
            return false;
        }
    }
    if (ext == "gltf")
        return LoadGltf(path, false, out, error);
    if (ext == "glb")
        return LoadGltf(path, true, out, error);
    if (ext == "obj")
        return LoadObj(path, out, error);
    error = "unsupported file type \"." + ext + "\" (expected .gltf, .glb or .obj)";
    return false;
}

bool SaveMesh(const std::string& path, const MeshArrays& mesh, const std::vector<Mat4>& boneWorld,
              const std::vector<std::string>& boneNames, std::string& error) {
    const std::string ext = Extension(path);
    if (ext == "gltf")
        return SaveGltf(path, false, mesh, boneWorld, boneNames, error);
    if (ext == "glb")
        return SaveGltf(path, true, mesh, boneWorld, boneNames, error);
    if (ext == "obj")
        return SaveObj(path, mesh, error);
    error = "unsupported output type \"." + ext + "\" (expected .gltf, .glb or .obj)";
    return false;
}

}  // namespace sd::slicing::io

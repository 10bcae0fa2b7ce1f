// glTF reading, and the one home of tinygltf's implementation in the whole program.
#define TINYGLTF_IMPLEMENTATION
#include "platform/model/detail/TinyGltf.h"

#include "platform/model/ModelReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include <glm/gtx/matrix_decompose.hpp>

#include "platform/model/detail/AssimpReader.h"
#include "platform/model/detail/FileBytes.h"
#include "platform/model/detail/FileExtension.h"
#include "platform/model/detail/ObjReader.h"

namespace sd::model {

namespace {

// The bytes of one accessor: checks that the accessor, its view and buffer exist and that every
// element lies inside the buffer. Null data (with no error) for an accessor without a view,
// which glTF reads as zeros.
struct AccessorBytes {
    const unsigned char* data = nullptr;
    // Bytes from one element to the next; stays 0 while data is null.
    std::size_t stride = 0;
    std::size_t count = 0;
    // Bytes of one component, not of the whole element.
    int componentSize = 0;
    int componentType = 0;
    bool normalized = false;
};

// Fills `out` from the accessor first, then from its view and buffer. An accessor with more
// components than `comps` is accepted: the readers take the leading ones and the stride steps over
// the rest. On failure `err` is set and `out` may be partly filled.
bool Locate(const tinygltf::Model& m, int accessor, int comps, AccessorBytes& out,
            std::string& err) {
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) {
        err = "accessor " + std::to_string(accessor) + " does not exist";
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(accessor)];
    // A sparse accessor replaces some elements from a second list; reading just the base data
    // would give wrong values without a word.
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
    // Set before the view is looked at, because an accessor without a view still has to tell how
    // many zeros it stands for.
    out.count = a.count;
    out.componentType = a.componentType;
    out.normalized = a.normalized;
    out.componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (out.componentSize <= 0) {
        err = "accessor " + std::to_string(accessor) + " has an unknown component type";
        return false;
    }
    if (a.bufferView < 0)
        return true;
    if (a.bufferView >= static_cast<int>(m.bufferViews.size())) {
        err = "buffer view " + std::to_string(a.bufferView) + " does not exist";
        return false;
    }
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size())) {
        err = "buffer " + std::to_string(v.buffer) + " does not exist";
        return false;
    }
    const auto& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // The offset is compared first, so the subtraction after it cannot wrap below zero.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) {
        err = "buffer view " + std::to_string(a.bufferView) + " runs past the end of buffer " +
              std::to_string(v.buffer);
        return false;
    }
    // Uses the accessor's own component count, not `comps`: three floats taken from tightly packed
    // four-float elements must still step 16 bytes.
    const std::size_t element = static_cast<std::size_t>(out.componentSize * have);
    out.stride = v.byteStride ? v.byteStride : element;
    // Sizes come from the file: compare by division so no product can wrap.
    const std::size_t room = v.byteLength;
    // The last element needs room for itself, not for a full stride. With 12-byte elements, stride
    // 12 and 36 bytes of room, count 3 passes as 2 <= 24 / 12, and count 4 fails as 3 > 2. Count 0
    // is let through first because count - 1 would wrap.
    const bool fits =
        a.count == 0 || (a.byteOffset <= room && element <= room - a.byteOffset &&
                         (a.count - 1) <= (room - a.byteOffset - element) / out.stride);
    if (!fits) {
        err = "accessor " + std::to_string(accessor) + " runs past the end of its buffer view";
        return false;
    }
    out.data = data.data() + v.byteOffset + a.byteOffset;
    return true;
}

// Reads `comps` components per element as floats (normalised integers scaled to 0..1 or -1..1).
bool ReadFloats(const tinygltf::Model& m, int accessor, int comps, std::vector<float>& out,
                std::string& err) {
    AccessorBytes b;
    if (!Locate(m, accessor, comps, b, err))
        return false;
    // Sized and zeroed before the data check, so an accessor without a view returns the right
    // number of zeros.
    out.assign(b.count * static_cast<std::size_t>(comps), 0.0f);
    if (!b.data)
        return true;
    for (std::size_t i = 0; i < b.count; ++i) {
        const unsigned char* p = b.data + b.stride * i;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * b.componentSize;
            float f = 0;
            switch (b.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied byte by byte because an offset from the file need not be aligned for
                    // a float.
                    std::memcpy(&f, q, 4);
                    // One NaN or infinity would move a vertex, a weight or a bone anywhere.
                    if (!std::isfinite(f)) {
                        err = "accessor " + std::to_string(accessor) +
                              " holds a number that is not finite";
                        return false;
                    }
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    // Normalised, 255 becomes 1.0; otherwise the whole number is kept.
                    f = *q / (b.normalized ? 255.0f : 1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto s = static_cast<std::int8_t>(*q);
                    // The signed range has one more value below zero than above: -128 / 127 falls
                    // just under -1, so it is clamped.
                    f = b.normalized ? std::max(s / 127.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, q, 2);
                    f = s / (b.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t s;
                    std::memcpy(&s, q, 2);
                    // Clamped for the same reason as the signed bytes: -32768 / 32767 is slightly
                    // less than -1.
                    f = b.normalized ? std::max(s / 32767.0f, -1.0f) : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t s;
                    std::memcpy(&s, q, 4);
                    // Converted as a plain number whatever `normalized` says. A float cannot hold
                    // every integer above 2^24, which is why indices go through ReadUInts.
                    f = static_cast<float>(s);
                    break;
                }
                default:
                    err = "unsupported component type";
                    return false;
            }
            out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = f;
        }
    }
    return true;
}

// Reads unsigned integer components exactly (indices, joints); float components are refused.
bool ReadUInts(const tinygltf::Model& m, int accessor, int comps, std::vector<std::uint32_t>& out,
               std::string& err) {
    AccessorBytes b;
    if (!Locate(m, accessor, comps, b, err))
        return false;
    // Zeros again stand in for an accessor without a view: as indices they name vertex 0, as
    // joints slot 0.
    out.assign(b.count * static_cast<std::size_t>(comps), 0u);
    if (!b.data)
        return true;
    for (std::size_t i = 0; i < b.count; ++i) {
        const unsigned char* p = b.data + b.stride * i;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * b.componentSize;
            std::uint32_t u = 0;
            switch (b.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    u = *q;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, q, 2);
                    u = s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&u, q, 4);
                    break;
                // Signed types end up here along with floats, so a negative index cannot turn into
                // a huge unsigned one.
                default:
                    err = "accessor " + std::to_string(accessor) + " must hold unsigned integers";
                    return false;
            }
            out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] = u;
        }
    }
    return true;
}

// Embedded images are left to whoever draws them; the reader only keeps image paths.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Reporting success lets tinygltf go on with the file although no pixels were decoded.
    return true;
}

// Image URIs escape spaces and the like ("my%20skin.png"); asset paths do not.
std::string PercentDecoded(const std::string& uri) {
    // Value of one hex digit in either case, or -1 for another character.
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // Both digits must exist and be hex, otherwise the percent sign is kept as it stands:
        // "%20" becomes 2 * 16 + 0 = 32, a space, while "50%" comes out unchanged.
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
            // Steps over the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

// tinygltf's messages run over lines and quote whole URIs (a missing buffer's base64 data):
// keep the first line, short.
std::string OneLine(std::string s) {
    const auto nl = s.find('\n');
    if (nl != std::string::npos)
        s.resize(nl);
    // An embedded buffer's URI is its whole data: keep "data:<type>," and drop the payload.
    for (std::size_t at = s.find("data:"); at != std::string::npos; at = s.find("data:", at + 5)) {
        // Without a comma there is no telling where the payload starts, so the text is left to the
        // length limit below.
        const std::size_t comma = s.find(',', at);
        if (comma == std::string::npos)
            break;
        // The payload runs to the closing quote, a space or the end of the text. The next search
        // starts past this "data:", so the loop moves on.
        std::size_t end = comma + 1;
        while (end < s.size() && s[end] != '\'' && s[end] != '"' && s[end] != ' ') ++end;
        s.replace(comma + 1, end - comma - 1, "...");
    }
    constexpr std::size_t kMax = 160;
    // Applied after the payloads are dropped, so that what follows them in the message has a
    // chance to stay. A cut message is 163 characters long with its dots.
    if (s.size() > kMax) {
        s.resize(kMax);
        s += "...";
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// How deeply arrays and objects nest in JSON text, counted up to `limit + 1` (past that the
// count stops). Strings are skipped, so brackets inside names do not count. The JSON parser
// recurses once per level: this keeps a hostile file from running it off the stack.
int JsonNesting(const char* p, std::size_t n, int limit) {
    // `depth` is the level at the current character and `deepest` the highest so far: {"a":[[1]]}
    // gives 3.
    int depth = 0, deepest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '"') {
            // Leaves i on the closing quote, which the outer loop then passes. A backslash skips
            // the character after it, so an escaped quote does not end the string.
            for (++i; i < n && p[i] != '"'; ++i)
                if (p[i] == '\\')
                    ++i;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level past the limit is enough for the caller's comparison, so the rest of the
            // text need not be scanned.
            if (deepest > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// A glTF document nests a handful of levels; `extras` may add some of their own.
constexpr int kMaxJsonNesting = 128;

// A list of another length, such as the empty one tinygltf leaves for an absent property, gives
// the fallback.
Vec3 ToVec3(const std::vector<double>& v, Vec3 fallback) {
    return v.size() == 3
               ? Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]))
               : fallback;
}

// Sets the name and the transform; the links to parent, children, mesh and skin are filled in by
// ReadGltf, which knows the new indices.
void ReadNode(const tinygltf::Node& n, NodeData& out) {
    out.name = n.name;
    if (n.matrix.size() == 16) {
        out.hasMatrix = true;
        // Both glTF and glm store matrices by column, so i / 4 is the column and i % 4 the row:
        // element 12, the x translation, lands in matrix[3][0].
        for (int i = 0; i < 16; ++i)
            out.matrix[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        Vec3 skew;
        Vec4 perspective;
        if (!glm::decompose(out.matrix, out.scale, out.rotation, out.translation, skew,
                            perspective)) {
            // A matrix that cannot be decomposed, such as a singular one, still has a readable
            // translation in its last column. LocalMatrix uses `matrix` itself, so this affects
            // just the separate parts.
            out.translation = Vec3(out.matrix[3]);
            out.rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
            out.scale = Vec3(1.0f);
        }
        out.rotation = glm::normalize(out.rotation);
        // A matrix takes precedence: the separate translation, rotation and scale of the file are
        // not looked at.
        return;
    }
    out.translation = ToVec3(n.translation, Vec3(0.0f));
    // glTF lists a quaternion as x, y, z, w while the constructor takes w first, hence index 3 in
    // front.
    if (n.rotation.size() == 4)
        out.rotation = glm::normalize(
            Quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                 static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    out.scale = ToVec3(n.scale, Vec3(1.0f));
}

// A primitive's triangles (all its vertices in order when it has no indices), checked against
// its vertex count.
bool ReadPrimitiveIndices(const tinygltf::Model& model, const tinygltf::Primitive& p,
                          std::size_t count, std::vector<std::uint32_t>& idx, std::string& err) {
    if (p.indices >= 0) {
        if (!ReadUInts(model, p.indices, 1, idx, err))
            return false;
        if (idx.size() % 3 != 0)
            return err = "accessor " + std::to_string(p.indices) + " holds " +
                         std::to_string(idx.size()) + " indices, not a whole number of triangles",
                   false;
        // Checking here lets later steps use the indices on the vertex arrays without another
        // test, also after a base is added, since the base and the vertex count move together.
        for (std::uint32_t x : idx)
            if (x >= count)
                return err = "a triangle index is out of range", false;
    } else {
        if (count % 3 != 0)
            return err = "a primitive without indices has " + std::to_string(count) +
                         " vertices, not a whole number of triangles",
                   false;
        // Six vertices give indices 0 to 5, which is two triangles.
        for (std::size_t i = 0; i < count; ++i) idx.push_back(static_cast<std::uint32_t>(i));
    }
    return true;
}

// One mesh's triangle primitives, their vertices appended in order.
bool ReadMesh(const tinygltf::Model& model, const tinygltf::Mesh& src, MeshData& M,
              std::string& err) {
    M.name = src.name;
    // A primitive is held by itself until the whole mesh is read, because the padding of missing
    // attributes depends on what the other primitives have.
    struct Prim {
        MeshData a;  // this primitive's own arrays
        std::vector<std::uint32_t> idx;
        int material = -1;
        int sharesWith = -1;  // the earlier primitive whose vertices this one uses
    };
    std::vector<Prim> prims;
    // Primitives over the very same vertex accessors (submeshes of one vertex buffer, as
    // WriteFlatMesh makes them) share one copy of the vertices.
    std::vector<std::pair<std::map<std::string, int>, std::size_t>>
        shared;  // attributes, first prim
    for (const tinygltf::Primitive& p : src.primitives) {
        // Points, lines, strips and fans are left out rather than refused, so a mesh mixing them
        // with triangles still loads its triangles.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1)
            continue;
        auto attr = [&](const std::string& name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        const int pos = attr("POSITION");
        // Without positions there is nothing to place, so the primitive is skipped like one of
        // another mode.
        if (pos < 0)
            continue;
        Prim pr;
        // prims.size() is no valid index yet and so stands for "no match". The whole attribute map
        // is compared: one differing accessor gives the primitive its own vertices.
        std::size_t sameAs = prims.size();
        for (const auto& [attrs, first] : shared)
            if (attrs == p.attributes)
                sameAs = first;
        if (sameAs < prims.size()) {
            pr.sharesWith = static_cast<int>(sameAs);
            // The indices are checked against the owner's vertex count, since this primitive's own
            // arrays stay empty.
            if (!ReadPrimitiveIndices(model, p, prims[sameAs].a.positions.size(), pr.idx, err))
                return false;
            // A material the file does not hold turns into "none" instead of failing the load.
            pr.material = p.material >= 0 && p.material < static_cast<int>(model.materials.size())
                              ? p.material
                              : -1;
            prims.push_back(std::move(pr));
            continue;
        }
        // Recorded before the primitive is appended, so prims.size() is the index it is about to
        // get. Sharing primitives are not recorded, so a match leads straight to the one that owns
        // the vertices.
        shared.push_back({p.attributes, prims.size()});
        // Scratch space that the float attributes below overwrite in turn; its content is good
        // just until the next ReadFloats.
        std::vector<float> f;
        if (!ReadFloats(model, pos, 3, f, err))
            return false;
        const std::size_t count = f.size() / 3;
        for (std::size_t i = 0; i < count; ++i)
            pr.a.positions.push_back({f[3 * i], f[3 * i + 1], f[3 * i + 2]});
        // A per-vertex attribute of `glm` vectors: as many as there are positions, or an error.
        const auto readVectors = [&](int accessor, const char* what, auto& dst) {
            using V = typename std::decay_t<decltype(dst)>::value_type;
            // The destination's vector type decides how many components are read: 2 for texture
            // coordinates, 3 for normals, 4 for tangents.
            constexpr int n = V::length();
            if (!ReadFloats(model, accessor, n, f, err))
                return false;
            // A different count would leave vertices without a value or values without a vertex,
            // and the arrays must stay parallel.
            if (f.size() != count * n)
                return err = std::string("the ") + what + " do not match the positions", false;
            for (std::size_t i = 0; i < count; ++i) {
                V v;
                for (int c = 0; c < n; ++c) v[c] = f[n * i + static_cast<std::size_t>(c)];
                dst.push_back(v);
            }
            return true;
        };
        if (int a = attr("NORMAL"); a >= 0 && !readVectors(a, "normals", pr.a.normals))
            return false;
        if (int a = attr("TANGENT"); a >= 0 && !readVectors(a, "tangents", pr.a.tangents))
            return false;
        for (int k = 0; k < 4; ++k) {
            if (int a = attr("TEXCOORD_" + std::to_string(k));
                a >= 0 &&
                !readVectors(a, "texture coordinates", pr.a.uvs[static_cast<std::size_t>(k)]))
                return false;
        }
        if (int a = attr("COLOR_0"); a >= 0) {
            const int comps =
                model.accessors[static_cast<std::size_t>(a)].type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
            if (!ReadFloats(model, a, comps, f, err))
                return false;
            if (f.size() != count * static_cast<std::size_t>(comps))
                return err = "the colours do not match the positions", false;
            const auto c = static_cast<std::size_t>(comps);
            // Colours with three components become opaque: alpha 1 is added.
            for (std::size_t i = 0; i < count; ++i)
                pr.a.colors.push_back(
                    {f[c * i], f[c * i + 1], f[c * i + 2], comps == 4 ? f[c * i + 3] : 1.0f});
        }
        const int joints = attr("JOINTS_0"), weights = attr("WEIGHTS_0");
        // Joints and weights mean something only as a pair; a primitive with just one of them is
        // read as unskinned.
        if (joints >= 0 && weights >= 0) {
            // Integer weights only mean fractions when the file says so; read as whole numbers
            // they would pull every vertex far past its bones.
            if (weights < static_cast<int>(model.accessors.size())) {
                const tinygltf::Accessor& w = model.accessors[static_cast<std::size_t>(weights)];
                if (w.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !w.normalized)
                    return err = "accessor " + std::to_string(weights) +
                                 " holds integer weights without \"normalized\"",
                           false;
            }
            std::vector<std::uint32_t> j;
            if (!ReadUInts(model, joints, 4, j, err) || !ReadFloats(model, weights, 4, f, err))
                return false;
            // Four joints and four weights per vertex: 100 positions need 400 of each.
            if (j.size() != count * 4 || f.size() != count * 4)
                return err = "the joints or weights do not match the positions", false;
            for (std::size_t i = 0; i < count; ++i) {
                pr.a.boneWeights.push_back({{j[4 * i], j[4 * i + 1], j[4 * i + 2], j[4 * i + 3]},
                                            {f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]}});
            }
        }
        if (!ReadPrimitiveIndices(model, p, count, pr.idx, err))
            return false;
        pr.material = p.material >= 0 && p.material < static_cast<int>(model.materials.size())
                          ? p.material
                          : -1;
        prims.push_back(std::move(pr));
    }
    // Sharing primitives have empty arrays and add nothing here; their owner speaks for them.
    bool hasN = false, hasT = false, hasC = false, hasJ = false,
         hasUV[4] = {false, false, false, false};
    for (const Prim& pr : prims) {
        hasN |= !pr.a.normals.empty();
        hasT |= !pr.a.tangents.empty();
        hasC |= !pr.a.colors.empty();
        hasJ |= !pr.a.boneWeights.empty();
        for (std::size_t k = 0; k < 4; ++k) hasUV[k] |= !pr.a.uvs[k].empty();
    }
    // Where each primitive's vertices start in the merged arrays, parallel to `prims`.
    std::vector<std::uint32_t> bases;
    for (Prim& pr : prims) {
        if (pr.sharesWith >= 0) {
            // The owner comes earlier in the list, so its base is already known. No vertices are
            // appended; the indices just move to the owner's copy.
            bases.push_back(bases[static_cast<std::size_t>(pr.sharesWith)]);
            PrimitiveData out;
            out.material = pr.material;
            out.indices = std::move(pr.idx);
            for (auto& i : out.indices) i += bases.back();
            M.primitives.push_back(std::move(out));
            continue;
        }
        const std::size_t n = pr.a.positions.size();
        // Primitives of 24 and 10 vertices get bases 0 and 24, so index 3 of the second becomes
        // 27. Must be taken before the positions grow.
        const auto base = static_cast<std::uint32_t>(M.positions.size());
        bases.push_back(base);
        M.positions.insert(M.positions.end(), pr.a.positions.begin(), pr.a.positions.end());
        // Adds n entries whether the primitive has the attribute or not, which keeps every array
        // in use as long as positions.
        auto append = [n](auto& dst, const auto& src, auto fill) {
            if (src.empty())
                dst.insert(dst.end(), n, fill);
            else
                dst.insert(dst.end(), src.begin(), src.end());
        };
        if (hasN)
            append(M.normals, pr.a.normals, Vec3(0, 1, 0));
        if (hasT)
            append(M.tangents, pr.a.tangents, Vec4(1, 0, 0, 1));
        if (hasC)
            append(M.colors, pr.a.colors, Vec4(1.0f));
        for (std::size_t k = 0; k < 4; ++k)
            if (hasUV[k])
                append(M.uvs[k], pr.a.uvs[k], Vec2(0.0f));
        if (hasJ) {
            append(M.boneWeights, pr.a.boneWeights, BoneWeight{});
        }
        PrimitiveData out;
        out.material = pr.material;
        out.indices = std::move(pr.idx);
        for (auto& i : out.indices) i += base;
        M.primitives.push_back(std::move(out));
    }
    return true;
}

Result<ModelData> ReadGltf(const std::string& path) {
    ModelData out;
    std::string err;
    // Owns the memory that `bytes` and `json` point into, so it has to live until the loader is
    // done.
    detail::FileBytes file;
    // tinygltf takes the length as an unsigned int; with this limit the cast further down loses
    // nothing.
    if (Result<> opened = file.Open(path, std::numeric_limits<unsigned int>::max()); !opened)
        return Fail(opened.error());
    const std::string_view bytes(file.data(), file.size());
    // Decided by the first four bytes, not by the extension, so a binary file named .gltf is read
    // as binary.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    // The JSON text: all of a .gltf, the first chunk of a binary file (header, then the chunk's
    // length and type, then the chunk).
    const char* json = bytes.data();
    std::size_t jsonSize = bytes.size();
    if (binary) {
        // Stays 0 for a file too short to hold the headers; nothing is scanned then, and the
        // loader reports the error.
        std::uint32_t chunk = 0;
        // The file header takes 12 bytes, the chunk's length and type 4 each, so the length is at
        // 12 and the JSON starts at 20.
        if (bytes.size() >= 20)
            std::memcpy(&chunk, bytes.data() + 12, 4);
        json = bytes.data() + std::min<std::size_t>(20, bytes.size());
        // The stated length is cut to what is there: a 100-byte file claiming a 500-byte chunk has
        // 80 bytes scanned.
        jsonSize = std::min<std::size_t>(chunk, bytes.size() - (json - bytes.data()));
    }
    // Has to come before the load, because it is the loader that recurses.
    if (JsonNesting(json, jsonSize, kMaxJsonNesting) > kMaxJsonNesting)
        return Fail("the JSON nests deeper than " + std::to_string(kMaxJsonNesting) + " levels");

    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string warn;
    // Buffers kept in separate files are looked up relative to the model's own folder.
    const std::string baseDir = std::filesystem::path(path).parent_path().string();
    const auto size = static_cast<unsigned int>(bytes.size());
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             size, baseDir)
               : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, baseDir);
    if (!ok) {
        err = OneLine(err);
        if (err.empty())
            err = "not a readable glTF file";
        return Fail(err);
    }
    // The same string collects the errors of ReadMesh and ReadFloats below, so text left by the
    // loader must not linger.
    err.clear();
    // glTF 2.x minor versions only add; a major version past 2 is another format.
    if (model.asset.version.size() < 2 || model.asset.version[0] != '2' ||
        model.asset.version[1] != '.')
        return Fail("asset.version \"" + OneLine(model.asset.version.substr(0, 16)) +
                    "\" is not read (2.x is)");
    if (!model.asset.minVersion.empty() && model.asset.minVersion != "2.0")
        return Fail("asset.minVersion \"" + OneLine(model.asset.minVersion.substr(0, 16)) +
                    "\" is not read (2.0 is)");
    if (model.scenes.empty())
        return Fail("the file has no scene");
    // A file that names no default scene is read by its first one.
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex >= static_cast<int>(model.scenes.size()))
        return Fail("the default scene does not exist");

    // Nodes of the default scene, parents first (depth first, children in file order).
    std::vector<int> newIndex(model.nodes.size(), -1);
    std::vector<std::pair<int, int>> stack;  // file node, parent's new index
    const auto& sceneRoots = model.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
    // Pushed last to first, so the first root is popped first.
    for (auto it = sceneRoots.rbegin(); it != sceneRoots.rend(); ++it) stack.push_back({*it, -1});
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        // A node that already has a new index was reached twice, by a cycle or through two
        // parents. Refusing it also bounds the loop, as no node can be placed more than once.
        if (n < 0 || n >= static_cast<int>(model.nodes.size()) ||
            newIndex[static_cast<std::size_t>(n)] >= 0)
            return Fail("the node hierarchy is invalid");
        const tinygltf::Node& src = model.nodes[static_cast<std::size_t>(n)];
        const int self = static_cast<int>(out.nodes.size());
        // Maps the file's node number to the place in out.nodes; nodes outside the scene keep -1.
        // The skins below depend on this table being complete.
        newIndex[static_cast<std::size_t>(n)] = self;
        NodeData node;
        ReadNode(src, node);
        node.parent = parent;
        node.fileIndex = n;
        // Just the upper bound is tested: a negative number means the node has no mesh or no skin.
        if (src.mesh >= static_cast<int>(model.meshes.size()))
            return Fail("node " + std::to_string(n) + " names a mesh that does not exist");
        if (src.skin >= static_cast<int>(model.skins.size()))
            return Fail("node " + std::to_string(n) + " names a skin that does not exist");
        node.mesh = src.mesh;
        node.skin = src.skin;
        out.nodes.push_back(std::move(node));
        if (parent >= 0)
            out.nodes[static_cast<std::size_t>(parent)].children.push_back(self);
        else
            out.roots.push_back(self);
        // With children 4 and 7, 7 is pushed first, so 4 and everything under it are placed before
        // 7.
        for (auto it = src.children.rbegin(); it != src.children.rend(); ++it)
            stack.push_back({*it, self});
    }

    // Meshes the scene uses (the others stay empty: a broken mesh nobody places is no reason
    // to refuse the file).
    out.meshes.resize(model.meshes.size());
    std::vector<char> meshRead(model.meshes.size(), 0);
    for (const NodeData& node : out.nodes) {
        if (node.mesh < 0 || meshRead[static_cast<std::size_t>(node.mesh)])
            continue;
        // Marks the mesh so that several nodes placing it cause one read.
        meshRead[static_cast<std::size_t>(node.mesh)] = 1;
        if (!ReadMesh(model, model.meshes[static_cast<std::size_t>(node.mesh)],
                      out.meshes[static_cast<std::size_t>(node.mesh)], err))
            return Fail(err);
    }
    for (std::size_t i = 0; i < model.meshes.size(); ++i)
        if (!meshRead[i])
            out.meshes[i].name = model.meshes[i].name;

    // Tells the two cases of a joint outside the scene apart: an error for a skin some node uses,
    // -1 for the others.
    std::vector<char> skinUsed(model.skins.size(), 0);
    for (const NodeData& node : out.nodes)
        if (node.skin >= 0)
            skinUsed[static_cast<std::size_t>(node.skin)] = 1;
    for (std::size_t s = 0; s < model.skins.size(); ++s) {
        const tinygltf::Skin& src = model.skins[s];
        SkinData skin;
        skin.name = src.name;
        for (int jn : src.joints) {
            if (jn < 0 || jn >= static_cast<int>(model.nodes.size()))
                return Fail("a skin names a joint node that does not exist");
            const int mapped = newIndex[static_cast<std::size_t>(jn)];
            if (mapped < 0 && skinUsed[s])
                return Fail("skin " + std::to_string(s) + " names joint node " +
                            std::to_string(jn) + " outside the default scene");
            skin.joints.push_back(mapped);
        }
        // Identity unless the file gives matrices; sized here so the list is parallel to `joints`
        // either way.
        skin.inverseBindMatrices.assign(src.joints.size(), Mat4(1.0f));
        if (src.inverseBindMatrices >= 0) {
            std::vector<float> ibm;
            if (!ReadFloats(model, src.inverseBindMatrices, 16, ibm, err))
                return Fail(err);
            // Surplus matrices are tolerated and ignored; too few would leave joints without one.
            if (ibm.size() < 16 * src.joints.size())
                return Fail("skin " + std::to_string(s) +
                            " has fewer inverse bind matrices than joints");
            for (std::size_t j = 0; j < src.joints.size(); ++j)
                for (int e = 0; e < 16; ++e)
                    skin.inverseBindMatrices[j][e / 4][e % 4] =
                        ibm[16 * j + static_cast<std::size_t>(e)];
        }
        // Translated through the same table as the joints, so a skeleton root outside the scene
        // becomes -1.
        if (src.skeleton >= 0 && src.skeleton < static_cast<int>(model.nodes.size()))
            skin.skeleton = newIndex[static_cast<std::size_t>(src.skeleton)];
        // Unused skins are kept too, which leaves node.skin valid as the file numbers it.
        out.skins.push_back(std::move(skin));
    }
    // A vertex naming a joint the skin does not have would read past the bone list.
    for (const NodeData& node : out.nodes) {
        if (node.skin < 0 || node.mesh < 0)
            continue;
        // Done per node, not per mesh, because two nodes can place one mesh with different skins.
        // Slots of weight 0 are checked as well.
        const std::size_t jointCount = out.skins[static_cast<std::size_t>(node.skin)].joints.size();
        for (const BoneWeight& w : out.meshes[static_cast<std::size_t>(node.mesh)].boneWeights)
            for (std::uint32_t ji : w.index)
                if (ji >= jointCount)
                    return Fail("a vertex names joint " + std::to_string(ji) + " of a skin with " +
                                std::to_string(jointCount) + " joints");
    }

    for (const tinygltf::Material& src : model.materials) {
        MaterialData m;
        m.name = src.name;
        const auto& bc = src.pbrMetallicRoughness.baseColorFactor;
        // A colour that does not have four numbers leaves the default, opaque white.
        if (bc.size() == 4)
            m.baseColor = Vec4(static_cast<float>(bc[0]), static_cast<float>(bc[1]),
                               static_cast<float>(bc[2]), static_cast<float>(bc[3]));
        m.emissive = ToVec3(src.emissiveFactor, Vec3(0.0f));
        // The material names a texture, the texture names an image, and the image has the path. A
        // break in this chain leaves the path empty and does not fail the load.
        const int tex = src.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0 && tex < static_cast<int>(model.textures.size())) {
            const int image = model.textures[static_cast<std::size_t>(tex)].source;
            if (image >= 0 && image < static_cast<int>(model.images.size()))
                m.baseColorTexture =
                    PercentDecoded(model.images[static_cast<std::size_t>(image)].uri);
        }
        // Other modes, "MASK" among them, leave the surface opaque.
        m.blend = src.alphaMode == "BLEND";
        m.doubleSided = src.doubleSided;
        out.materials.push_back(std::move(m));
    }
    return out;
}

// S * M * S with S = diag(-1, 1, 1, 1): the elements linking x with another axis change sign.
Mat4 MirrorX(Mat4 m) {
    // Starts at 1 because m[0][0] would change sign twice and so stays as it is. An x translation
    // of 2 in m[3][0] becomes -2, and mirroring again restores the matrix.
    for (int k = 1; k < 4; ++k) {
        m[0][k] = -m[0][k];
        m[k][0] = -m[k][0];
    }
    return m;
}

}  // namespace

// Mirrors the model in place across the plane x = 0. Node transforms, vertices, winding and bind
// matrices have to change together, as one left out would no longer fit the rest. A second call
// would turn the model back, so it belongs once per model.
void ConvertToEngineAxes(ModelData& model, bool uvsFromBottom) {
    for (NodeData& n : model.nodes) {
        n.translation.x = -n.translation.x;
        // Mirroring x keeps turns about x and reverses those about y and z: 90 degrees about y
        // becomes -90. Scale is absent here because scaling along the axes is the same on both
        // sides of the mirror.
        n.rotation = Quat(n.rotation.w, n.rotation.x, -n.rotation.y, -n.rotation.z);
        // Done whether or not the node uses its matrix; the default identity comes out unchanged.
        n.matrix = MirrorX(n.matrix);
    }
    for (MeshData& m : model.meshes) {
        for (Vec3& p : m.positions) p.x = -p.x;
        for (Vec3& v : m.normals) v.x = -v.x;
        for (Vec4& t : m.tangents) {
            t.x = -t.x;
            // w gives the side of the bitangent, which comes from a cross product of normal and
            // tangent; a mirror reverses that product, so the sign flips with it.
            t.w = -t.w;
        }
        // For files that count v from the top edge, 0.25 becomes 0.75; the others already count
        // from the bottom.
        if (!uvsFromBottom)
            for (auto& set : m.uvs)
                for (Vec2& uv : set) uv.y = 1.0f - uv.y;
        // A mirror turns front faces into back faces. Swapping two corners, (0, 1, 2) to (0, 2,
        // 1), turns them round again.
        for (PrimitiveData& p : m.primitives)
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
                std::swap(p.indices[i + 1], p.indices[i + 2]);
    }
    // Mirrored in the same way as the nodes, so in world * bind the two inner mirrors cancel and
    // the skin matrix is the mirrored original.
    for (SkinData& s : model.skins)
        for (Mat4& b : s.inverseBindMatrices) b = MirrorX(b);
}

// Answers from the extension alone and does not touch the file. The list has to match the one in
// ReadModel, or callers would be promised a type that is then refused.
bool CanRead(const std::string& path) {
    const std::string ext = detail::FileExtension(path);
    return ext == "gltf" || ext == "glb" || ext == "obj" || detail::AssimpReads(ext);
}

// Picks a reader by extension, then does the steps common to the formats: weights first, axes
// last. The readers hand over the file's own axes, which is what a caller asking to keep them
// gets.
Result<ModelData> ReadModel(const std::string& path, const ReadOptions& options) {
    const std::string ext = detail::FileExtension(path);
    const bool gltf = ext == "gltf" || ext == "glb", obj = ext == "obj";
    if (!gltf && !obj && !detail::AssimpReads(ext))
        return Fail("unsupported file type \"." + ext + "\"");
    // Tried before a reader is chosen, so a missing file gives the same message for every format.
    if (!std::ifstream(path, std::ios::binary))
        return Fail("cannot open the file");
    Result<ModelData> r = obj    ? detail::ReadObj(path)
                          : gltf ? ReadGltf(path)
                                 : detail::ReadAssimp(path);
    if (!r)
        return Fail(r.error().empty() ? "the file could not be read" : r.error());
    // Weights 2, 1, 1, 0 add up to 4 and become 0.5, 0.25, 0.25, 0.
    if (options.normalizeWeights)
        for (MeshData& m : r->meshes)
            for (BoneWeight& b : m.boneWeights) {
                auto& w = b.weight;
                const float sum = w[0] + w[1] + w[2] + w[3];
                // A vertex without weights, such as one filled in by ReadMesh, is left at zero;
                // dividing by its sum would give NaN.
                if (sum > 0.0f)
                    for (float& x : w) x /= sum;
            }
    // The second argument is true for OBJ and the Assimp formats, whose texture coordinates are
    // left as read, and false for glTF, which counts v from the top.
    if (options.axes == Axes::Engine)
        ConvertToEngineAxes(*r, !gltf);
    return r;
}

}  // namespace sd::model

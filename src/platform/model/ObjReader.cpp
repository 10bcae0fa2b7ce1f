/*
 * Parses an OBJ text file line by line into one mesh under one root node. Position, UV and normal
 * lines fill separate pools; a face line turns its corners into index triples, gives each new
 * triple the next vertex number and adds triangles to the current primitive. The vertex arrays are
 * built after the last line, when it is known whether a corner used a UV or a normal. A bad line
 * ends the read with its number in the error; the mesh and node reach the output only on success,
 * but materials are added as they are met.
 */
#include "platform/model/detail/ObjReader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace sd::model::detail {

bool ReadObj(const std::string& path, ModelData& out, std::string& err) {
    std::ifstream in(path);
    if (!in) {
        err = "cannot open the file";
        return false;
    }
    std::vector<Vec3> v, vn;
    std::vector<Vec2> vt;
    // One vertex per distinct position/UV/normal triple, in first-use order, shared by every
    // group: the slicing tool's vertex counts depend on it.
    std::map<std::tuple<int, int, int>, int> unique;
    std::vector<std::tuple<int, int, int>> corners;
    std::map<std::string, int> materialIndex;
    MeshData mesh;
    mesh.name = std::filesystem::path(path).stem().string();
    mesh.primitives.emplace_back();
    std::string line;
    int lineNo = 0;
    bool anyT = false, anyN = false;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream s(line);
        std::string tag;
        // A blank line fails the read; a successful one gives at least one character, so tag[0]
        // exists.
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
            const int material = mesh.primitives.back().material;
            // An empty primitive is reused, so a "g" line followed directly by "usemtl" starts one
            // primitive, not two.
            if (!mesh.primitives.back().indices.empty()) {
                mesh.primitives.emplace_back();
                mesh.primitives.back().material = material;  // a new group keeps the material
            }
            if (tag == "usemtl") {
                std::string name;
                // The name is the rest of the line after leading blanks, so it may contain spaces.
                std::getline(s >> std::ws, name);
                auto [it, isNew] =
                    materialIndex.emplace(name, static_cast<int>(out.materials.size()));
                if (isNew) {
                    MaterialData m;
                    m.name = name;
                    out.materials.push_back(m);
                }
                mesh.primitives.back().material = it->second;
            }
        } else if (tag == "f") {
            std::vector<int> face;
            std::string c;
            while (s >> c) {
                // 0 marks an absent index, as OBJ counts from 1. "7//3" gives {7, 0, 3}: the empty
                // middle part still advances k.
                int idx[3] = {0, 0, 0};
                int k = 0;
                std::string part;
                std::istringstream cs(c);
                while (k < 3 && std::getline(cs, part, '/')) {
                    if (!part.empty()) {
                        std::size_t used = 0;
                        try {
                            idx[k] = std::stoi(part, &used);
                        } catch (...) {
                            used = 0;
                        }
                        // stoi stops at the first character it can't use, so "12x" uses 2 of 3
                        // characters and is refused. A number out of range throws and ends here
                        // too.
                        if (used != part.size())
                            return bad("a face corner is not a number: " + c);
                    }
                    ++k;
                }
                // Negative indices count back from the newest element read so far: with 10
                // positions, -1 gives 9, while 1 gives 0. An index of 0 gives -1, which the
                // position check refuses.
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
            auto& tri = mesh.primitives.back().indices;
            // Splits a polygon into a fan around its first corner: 0,1,2,3 becomes (0,1,2) and
            // (0,2,3).
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                tri.insert(tri.end(), {static_cast<std::uint32_t>(face[0]),
                                       static_cast<std::uint32_t>(face[k]),
                                       static_cast<std::uint32_t>(face[k + 1])});
        }
    }
    // Only the last primitive can be empty, since a new one starts only when the one before has
    // indices.
    if (mesh.primitives.back().indices.empty() && mesh.primitives.size() > 1)
        mesh.primitives.pop_back();
    if (corners.empty()) {
        err = "the file holds no faces";
        return false;
    }
    // UVs and normals must run parallel to the positions, so once one corner has them, corners
    // without get a filler value.
    for (auto [pi, ti, ni] : corners) {
        mesh.positions.push_back(v[static_cast<std::size_t>(pi)]);
        if (anyT)
            mesh.uvs[0].push_back(ti >= 0 ? vt[static_cast<std::size_t>(ti)] : Vec2(0.0f));
        if (anyN)
            mesh.normals.push_back(ni >= 0 ? vn[static_cast<std::size_t>(ni)] : Vec3(0, 1, 0));
    }
    NodeData node;
    node.name = mesh.name;
    node.mesh = 0;
    out.nodes.push_back(node);
    out.roots.push_back(0);
    out.meshes.push_back(std::move(mesh));
    return true;
}

}  // namespace sd::model::detail

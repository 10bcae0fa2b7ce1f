// saberduel-slice: cuts the meshes of a glTF 2.0 or OBJ file with a world-space plane, the way a
// saber cut does in the game, and writes the two pieces.
//
//   saberduel-slice INPUT --normal x,y,z --point x,y,z --out-pos FILE --out-neg FILE
//                   [--caps loop|force|none]
//
// Prints one JSON object of statistics on stdout. Unreadable or unsupported input: one line on
// stderr naming the file and the reason, exit code 2.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "slice/MeshIO.h"
#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace {

using Clock = std::chrono::steady_clock;
// The order of arguments matters: `b` is the later point, so a swapped pair gives a negative time.
// The result keeps fractions, so 1500 microseconds come out as 1.5.
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Reads number, character, number, character, number, and accepts only commas as the two
// characters: "1,2,3" passes, "1;2;3" and "1,2" do not. `out` may be partly overwritten on
// failure, so use it only after a true result.
bool ParseVec3(const std::string& s, sd::Vec3& out) {
    std::istringstream in(s);
    char c1 = 0, c2 = 0;
    if (!(in >> out.x >> c1 >> out.y >> c2 >> out.z) || c1 != ',' || c2 != ',')
        return false;
    in >> std::ws;
    // Only trailing blanks may follow the third number: "1, 2, 3 " is accepted, "1,2,3x" and
    // "1,2,3,4" are not. The test is for end of input, since `std::ws` at an already reached end
    // can set the fail bit.
    return in.eof();
}

// Returns the exit code, so `main` can report and leave in a single statement.
int Fail(const std::string& file, const std::string& reason) {
    std::cerr << "saberduel-slice: " << file << ": " << reason << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sd;
    using namespace sd::slicing;
    CLI::App app{"Cuts a glTF 2.0 or OBJ mesh with a plane and writes the two pieces."};
    std::string input, normalText, pointText, outPos, outNeg, caps = "loop";
    app.add_option("INPUT", input, "a .gltf, .glb or .obj file")->required();
    app.add_option("--normal", normalText, "plane normal x,y,z (world space; the positive side)")
        ->required();
    app.add_option("--point", pointText, "a point on the plane x,y,z (world space)")->required();
    app.add_option("--out-pos", outPos, "file for the positive piece (.gltf, .glb or .obj)")
        ->required();
    app.add_option("--out-neg", outNeg, "file for the negative piece (.gltf, .glb or .obj)")
        ->required();
    app.add_option("--caps", caps, "cap mode: loop (closed outlines), force (every outline), none")
        ->check(CLI::IsMember({"loop", "force", "none"}));
    // The macro returns from `main` on a parse error or `--help`, so below this line the required
    // options are present and `caps` is one of the three words.
    CLI11_PARSE(app, argc, argv);

    Vec3 normal, point;
    // Very short normals are refused as well as zero ones: 0.000001,0,0 has length 1e-6 and fails.
    if (!ParseVec3(normalText, normal) || glm::length(normal) <= 1e-5f) {
        std::cerr << "saberduel-slice: --normal: expected three numbers x,y,z, not all zero"
                  << std::endl;
        return 2;
    }
    if (!ParseVec3(pointText, point)) {
        std::cerr << "saberduel-slice: --point: expected three numbers x,y,z" << std::endl;
        return 2;
    }

    const auto t0 = Clock::now();
    io::LoadedMesh loaded;
    std::string error;
    if (!io::LoadMesh(input, loaded, error))
        return Fail(input, error);
    const auto t1 = Clock::now();

    // These counts and the skinned flag must be taken before the mesh is moved into `data`.
    const std::size_t verticesIn = loaded.mesh.vertices.size();
    const std::size_t trianglesIn = loaded.mesh.TriangleCount();
    const std::size_t submeshesIn = loaded.mesh.subMeshes.size();
    const bool skinned = !loaded.mesh.boneWeights.empty();
    std::vector<MaterialId> materials;
    // One id per submesh, counted from 1: three submeshes get 1, 2, 3.
    for (std::size_t s = 0; s < submeshesIn; ++s) materials.push_back(s + 1);
    // Stays empty for an unskinned mesh; otherwise it holds one id per bone, also from 1, in the
    // order of `boneWorld`.
    std::optional<std::vector<BoneId>> bones;
    if (skinned) {
        bones.emplace();
        for (std::size_t b = 0; b < loaded.boneWorld.size(); ++b) bones->push_back(b + 1);
    }
    // Moves only the mesh out of `loaded`; `boneWorld` and `boneNames` stay valid and are needed
    // for the pose and both saves.
    SmMeshDatas data(std::move(loaded.mesh), 1, materials, bones);
    PoseSnapshot pose;
    pose.boneLocalToWorld = loaded.boneWorld;  // the skin's rest pose
    data.SetLtoWMatrix(pose);
    const auto t2 = Clock::now();

    SliceTarget target;
    target.plane = SlicePlane::FromNormalAndPoint(normal, point);
    target.nowCapMode = caps == "force"  ? CapMode::FORCE_ADD
                        : caps == "none" ? CapMode::FORCE_NOT_ADD
                                         : CapMode::ONLY_ADD_LOOP;
    target.capMaterial = 1000;
    // The plane is in world space, so the pose has to be set on `data` before this call.
    target.lastCut = target.DistinguishBothSideIndexes(data);
    const auto t3 = Clock::now();

    // A plane that misses the mesh divides nothing: the side holding every vertex is the whole
    // mesh.
    if (!target.lastCut.divided) {
        // With no positive points the negative side takes everything, which also covers a mesh
        // without vertices. The submesh lists are joined in order into one, so lists of 6 and 3
        // entries give 9.
        auto& all = data.posPoints.empty() ? data.negTriangles : data.posTriangles;
        for (const auto& sm : data.SubMeshes) all.insert(all.end(), sm.begin(), sm.end());
    }
    const MeshArrays pos = data.GeneratePartialMesh(data.posPoints, data.posTriangles);
    const MeshArrays neg = data.GeneratePartialMesh(data.negPoints, data.negTriangles);
    const auto t4 = Clock::now();

    if (!io::SaveMesh(outPos, pos, loaded.boneWorld, loaded.boneNames, error))
        return Fail(outPos, error);
    // By now the positive file is already written; a failure here leaves it on disk and prints no
    // JSON.
    if (!io::SaveMesh(outNeg, neg, loaded.boneWorld, loaded.boneNames, error))
        return Fail(outNeg, error);
    const auto t5 = Clock::now();

    const CutReport& r = target.lastCut;
    // Mode `none` reports 0 loops whatever the cut report holds. Both pieces show this same
    // number.
    const int loops = target.nowCapMode == CapMode::FORCE_NOT_ADD ? 0 : r.loops;
    nlohmann::ordered_json j;
    j["input"] = input;
    j["caps"] = caps;
    j["skinned"] = skinned;
    j["in"] = {{"vertices", verticesIn}, {"triangles", trianglesIn}, {"submeshes", submeshesIn}};
    j["divided"] = r.divided;
    j["cut_edges"] = r.cutEdges;
    j["positive"] = {{"file", outPos},
                     {"vertices", pos.vertices.size()},
                     {"triangles", pos.TriangleCount()},
                     {"loops", loops},
                     {"cap_triangles", r.capTrianglesPos}};
    j["negative"] = {{"file", outNeg},
                     {"vertices", neg.vertices.size()},
                     {"triangles", neg.TriangleCount()},
                     {"loops", loops},
                     {"cap_triangles", r.capTrianglesNeg}};
    j["cap_triangles"] = r.capTrianglesPos + r.capTrianglesNeg;
    // `classify`, `section` and `caps` come from the cut report, the rest from the clock points
    // here. `cut_total` spans the whole cut call, so don't add it to those three. `generate`
    // includes filling the undivided side.
    j["time_ms"] = {{"load", Ms(t0, t1)},       {"world_positions", Ms(t1, t2)},
                    {"classify", r.classifyMs}, {"section", r.sectionMs},
                    {"caps", r.capsMs},         {"cut_total", Ms(t2, t3)},
                    {"generate", Ms(t3, t4)},   {"write", Ms(t4, t5)}};
    std::cout << j.dump(2) << std::endl;
    return 0;
}

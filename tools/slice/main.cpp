// saberduel-slice: cuts the meshes of a model file (glTF 2.0, OBJ, or a format assimp reads) with
// a world-space plane, the way a saber cut does in the game, and writes the two pieces (glTF or
// OBJ). Skinned meshes are cut where their bones pose them.
//
//   saberduel-slice INPUT --normal x,y,z --point x,y,z --out-pos FILE --out-neg FILE
//                   [--caps loop|force|none]
//
// Prints one JSON object of statistics on stdout. Unreadable or unsupported input, or an output
// that is the input, the other output or of a type it cannot write: one line on stderr naming
// the file or option and the reason, exit code 2, and no file written. The two pieces are
// written together: either both files are in place or neither is touched.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "slice/MeshIO.h"
#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace {

namespace fs = std::filesystem;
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

bool IsFinite(const sd::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool WritableType(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".gltf" || ext == ".glb" || ext == ".obj";
}

// True when the two names reach one file: the same file by its identity when both exist (hard
// links, symbolic links, bind mounts), else the same resolved path.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    const fs::path ra = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path rb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return ra == rb;
}

// An output may not be the input nor the other output, and must be a type the writer knows.
sd::Result<> CheckOutputs(const std::string& input, const std::string& outPos,
                          const std::string& outNeg) {
    for (const std::string* out : {&outPos, &outNeg}) {
        if (!WritableType(*out))
            return sd::Fail("'" + *out + "' is not a .gltf, .glb or .obj file");
        if (SameFile(*out, input))
            return sd::Fail("'" + *out + "' is the input file; it would be overwritten");
    }
    if (SameFile(outPos, outNeg))
        return sd::Fail("--out-pos and --out-neg name one file; one piece would be lost");
    return sd::Ok();
}

// A name in the target's folder (so the rename stays on one file system) that keeps the
// target's extension (the writer picks the format by it).
std::string TemporaryBeside(const std::string& target) {
    const fs::path t(target);
    const std::string name =
        "." + t.stem().string() + ".tmp" + std::to_string(::getpid()) + t.extension().string();
    return (t.parent_path() / name).string();
}

void RemoveQuietly(std::initializer_list<std::string> files) {
    std::error_code ec;
    for (const std::string& f : files) fs::remove(f, ec);
}

// Puts both written pieces in place. When the second rename fails the first is undone (the
// file it replaced, kept aside under a second name, goes back), so the pair lands whole or not
// at all.
sd::Result<> RenameBoth(const std::string& tmpPos, const std::string& outPos,
                        const std::string& tmpNeg, const std::string& outNeg) {
    std::error_code ec;
    const fs::path target(outPos);
    const std::string kept = (target.parent_path() / ("." + target.filename().string() + ".old" +
                                                      std::to_string(::getpid())))
                                 .string();
    bool hadOld = false;
    if (fs::exists(outPos, ec)) {
        fs::create_hard_link(outPos, kept, ec);
        if (ec)
            fs::copy_file(outPos, kept, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            RemoveQuietly({tmpPos, tmpNeg, kept});
            return sd::Fail("cannot keep '" + outPos + "' aside while writing: " + ec.message());
        }
        hadOld = true;
    }
    fs::rename(tmpPos, outPos, ec);
    if (ec) {
        RemoveQuietly({tmpPos, tmpNeg, kept});
        return sd::Fail("cannot move the piece to '" + outPos + "': " + ec.message());
    }
    fs::rename(tmpNeg, outNeg, ec);
    if (ec) {
        const std::string why = "cannot move the piece to '" + outNeg + "': " + ec.message();
        std::error_code undo;
        if (hadOld)
            fs::rename(kept, outPos, undo);
        else
            fs::remove(outPos, undo);
        RemoveQuietly({tmpNeg, kept});
        return sd::Fail(why);
    }
    RemoveQuietly({kept});
    return sd::Ok();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sd;
    using namespace sd::slicing;
    CLI::App app{"Cuts a model's meshes with a world-space plane and writes the two pieces."};
    std::string input, normalText, pointText, outPos, outNeg, caps = "loop";
    app.add_option(
           "INPUT", input,
           "a model file: .gltf, .glb, .obj, or a format assimp reads (.fbx, .dae, .x, .3ds, ...)")
        ->required();
    app.add_option("--normal", normalText, "plane normal x,y,z (world space; the positive side)")
        ->required();
    app.add_option("--point", pointText, "a point on the plane x,y,z (world space)")->required();
    app.add_option("--out-pos", outPos, "file for the positive piece (.gltf, .glb or .obj)")
        ->required();
    app.add_option("--out-neg", outNeg, "file for the negative piece (.gltf, .glb or .obj)")
        ->required();
    app.add_option("--caps", caps, "cap mode: loop (closed outlines), force (every outline), none")
        ->check(CLI::IsMember({"loop", "force", "none"}));
    CLI11_PARSE(app, argc, argv);

    Vec3 normal, point;
    if (!ParseVec3(normalText, normal) || !IsFinite(normal) || glm::length(normal) <= 1e-5f)
        return Fail("--normal", "expected three finite numbers x,y,z, not all zero");
    // A normal such as 1e30,1e30,1e30 is finite but its length is not: the plane would be
    // made of infinities.
    if (!std::isfinite(glm::length(normal)))
        return Fail("--normal", "its length overflows; give a shorter normal");
    if (!ParseVec3(pointText, point) || !IsFinite(point))
        return Fail("--point", "expected three finite numbers x,y,z");

    // Everything about the outputs is checked before the input is read: a refused output must
    // not cost a cut, nor leave the other piece behind.
    if (sd::Result<> checked = CheckOutputs(input, outPos, outNeg); !checked)
        return Fail("output", checked.error());

    const auto t0 = Clock::now();
    sd::Result<io::LoadedMesh> read = io::LoadMesh(input);
    if (!read)
        return Fail(input, read.error());
    io::LoadedMesh loaded = *std::move(read);
    const auto t1 = Clock::now();

    const std::size_t verticesIn = loaded.mesh.positions.size();
    const std::size_t trianglesIn = loaded.mesh.TriangleCount();
    const std::size_t submeshesIn = loaded.mesh.submeshes.size();
    const bool skinned = !loaded.mesh.boneWeights.empty();
    std::vector<MaterialId> materials;
    for (std::size_t s = 0; s < submeshesIn; ++s) materials.push_back(s + 1);
    std::optional<std::vector<BoneId>> bones;
    if (skinned) {
        bones.emplace();
        for (std::size_t b = 0; b < loaded.boneWorld.size(); ++b) bones->push_back(b + 1);
    }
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
    target.lastCut = target.DistinguishBothSideIndexes(data);
    const auto t3 = Clock::now();

    // A plane that misses the mesh divides nothing: the side holding every vertex is the whole
    // mesh.
    if (!target.lastCut.divided) {
        auto& all = data.posPoints.empty() ? data.negTriangles : data.posTriangles;
        for (const auto& sm : data.SubMeshes) all.insert(all.end(), sm.begin(), sm.end());
    }
    const MeshArrays pos = data.GeneratePartialMesh(data.posPoints, data.posTriangles);
    const MeshArrays neg = data.GeneratePartialMesh(data.negPoints, data.negTriangles);
    const auto t4 = Clock::now();

    // Both pieces are written under temporary names beside their targets and renamed only
    // when both are whole, so a failure leaves no new file and replaces none.
    const std::string tmpPos = TemporaryBeside(outPos), tmpNeg = TemporaryBeside(outNeg);
    if (sd::Result<> saved = io::SaveMesh(tmpPos, pos, loaded.boneWorld, loaded.boneNames);
        !saved) {
        RemoveQuietly({tmpPos});
        return Fail(outPos, saved.error());
    }
    if (sd::Result<> saved = io::SaveMesh(tmpNeg, neg, loaded.boneWorld, loaded.boneNames);
        !saved) {
        RemoveQuietly({tmpPos, tmpNeg});
        return Fail(outNeg, saved.error());
    }
    if (sd::Result<> renamed = RenameBoth(tmpPos, outPos, tmpNeg, outNeg); !renamed)
        return Fail("output", renamed.error());
    const auto t5 = Clock::now();

    const CutReport& r = target.lastCut;
    const int loops = target.nowCapMode == CapMode::FORCE_NOT_ADD ? 0 : r.loops;
    nlohmann::ordered_json j;
    j["input"] = input;
    j["caps"] = caps;
    j["skinned"] = skinned;
    j["in"] = {{"vertices", verticesIn}, {"triangles", trianglesIn}, {"submeshes", submeshesIn}};
    j["divided"] = r.divided;
    j["cut_edges"] = r.cutEdges;
    j["positive"] = {{"file", outPos},
                     {"vertices", pos.positions.size()},
                     {"triangles", pos.TriangleCount()},
                     {"loops", loops},
                     {"cap_triangles", r.capTrianglesPos}};
    j["negative"] = {{"file", outNeg},
                     {"vertices", neg.positions.size()},
                     {"triangles", neg.TriangleCount()},
                     {"loops", loops},
                     {"cap_triangles", r.capTrianglesNeg}};
    j["cap_triangles"] = r.capTrianglesPos + r.capTrianglesNeg;
    j["time_ms"] = {{"load", Ms(t0, t1)},       {"world_positions", Ms(t1, t2)},
                    {"classify", r.classifyMs}, {"section", r.sectionMs},
                    {"caps", r.capsMs},         {"cut_total", Ms(t2, t3)},
                    {"generate", Ms(t3, t4)},   {"write", Ms(t4, t5)}};
    std::cout << j.dump(2) << std::endl;
    return 0;
}

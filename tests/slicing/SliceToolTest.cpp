// saberduel-slice on meshes the tests generate: it writes two pieces that read back with the
// counts it printed; bad input gets one error line and exit code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/TestCollada.h"
#include "model/TestGltf.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"
#include "slice/MeshIO.h"
#include "slicing/support/TestMeshes.h"

namespace sd::slicing::testing {
namespace {

namespace fs = std::filesystem;

// Runs the slicing tool as a child process through the shell and judges it from outside, by exit
// code, captured stdout and stderr, and the files it leaves. Tests write their input with
// io::SaveMesh, the Collada and glTF helpers or a plain stream, pass the paths to RunTool, and
// parse stdout as JSON when the run succeeds. The pieces are then loaded again and compared with
// those numbers or with the source geometry. Runs in one process share a temporary folder and the
// same two capture files, so they must follow one another. Tests that prove nothing was written
// work in a subfolder, which keeps the capture files out of their snapshots.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Declared ahead of its definition because RunTool needs it first.
fs::path TempDir();

// Pastes args into a shell command, so the shell splits it into words. Both streams go to files
// that the next call overwrites, which is why they are read into the result before returning.
ToolRun RunTool(const std::string& args) {
    const fs::path dir = TempDir();  // one per test process: ctest runs the cases in parallel
    const std::string outFile = (dir / "sd_slice_stdout.txt").string();
    const std::string errFile = (dir / "sd_slice_stderr.txt").string();
    const std::string cmd =
        std::string("\"") + SD_SLICE_TOOL + "\" " + args + " >" + outFile + " 2>" + errFile;
    ToolRun r;
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code, so it has to be unpacked. A shell that
    // did not exit normally leaves -1, which matches neither the 0 nor the 2 the tests look for.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

// Every call in one process returns the same folder, since create_directories accepts one that
// exists. Files from earlier calls stay there.
fs::path TempDir() {
    const fs::path d = fs::temp_directory_path() / ("sd_slice_tool_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// Loads the file a piece names and compares it with the counts printed beside that name. A failed
// ASSERT leaves only this helper, so the calling test goes on to its next check.
void ExpectPieceReadsBack(const nlohmann::json& piece) {
    Result<io::LoadedMesh> back = io::LoadMesh(piece["file"].get<std::string>());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->mesh.positions.size(), piece["vertices"].get<std::size_t>());
    EXPECT_EQ(back->mesh.TriangleCount(), piece["triangles"].get<std::size_t>());
}

TEST(SliceTool, CutsASkinnedGltfAndTheOutputsReadBack) {
    const fs::path d = TempDir();
    SkinnedMesh s = CapsuleChain(3, 12, 3, 3, 10.0f);
    // The fixed seed gives the same random stream on every run.
    std::mt19937_64 rng(1);
    AddAttributes(s.mesh, 1 | 8, rng);
    std::vector<std::string> names;
    // One name per bone, in bone order: bone0, bone1 and so on.
    for (std::size_t b = 0; b < s.bones.size(); ++b) names.push_back("bone" + std::to_string(b));
    Result<> saved =
        io::SaveMesh((d / "chain.gltf").string(), s.mesh, s.pose.boneLocalToWorld, names);
    ASSERT_TRUE(saved) << saved.error();

    for (std::string ext : {"gltf", "glb"}) {
        const ToolRun r =
            RunTool((d / "chain.gltf").string() + " --normal 0,1,0 --point 0,1.5,0 --out-pos " +
                    (d / ("pos." + ext)).string() + " --out-neg " + (d / ("neg." + ext)).string());
        // Stops here on failure, because a failed run need not have printed the JSON that is
        // parsed next.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // parse throws on anything but one JSON document, so this also requires that the tool
        // prints nothing else to stdout.
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_TRUE(j["divided"].get<bool>());
        EXPECT_TRUE(j["skinned"].get<bool>());
        EXPECT_GE(j["positive"]["loops"].get<int>(), 1);
        EXPECT_GT(j["cap_triangles"].get<int>(), 0);
        // The tool's input count is held against the mesh in memory, so a triangle lost in saving
        // or loading the glTF shows up here.
        EXPECT_EQ(j["in"]["triangles"].get<std::size_t>(), s.mesh.TriangleCount());
        ExpectPieceReadsBack(j["positive"]);
        ExpectPieceReadsBack(j["negative"]);
        // Bone weights and bind poses survive.
        Result<io::LoadedMesh> back = io::LoadMesh((d / ("pos." + ext)).string());
        ASSERT_TRUE(back) << back.error();
        // The piece must carry as many bind poses as the whole input, not just those of the bones
        // on its side; bone indices count into that list.
        EXPECT_EQ(back->mesh.bindposes.size(), s.mesh.bindposes.size());
        EXPECT_EQ(back->mesh.boneWeights.size(), back->mesh.positions.size());
    }
}

// The plane is in world space: a skinned file is cut where its bones pose it, and each piece
// read back (a glTF posed by its own skin, an OBJ as it stands) is on its side of that plane.
TEST(SliceTool, CutsASkinnedFileWhereItsArmatureStands) {
    const fs::path d = TempDir();
    const model::testing::SkinnedColumn column = model::testing::ScaledArmatureColumn();
    // The same column goes out in two formats, so both input routes are held to one reference
    // volume.
    column.gltf.WriteGlb((d / "column.glb").string());
    ASSERT_TRUE(model::testing::WriteCollada((d / "column.dae").string(),
                                             model::testing::ColladaColumn(column)));
    // Measured on the posed world positions; the two pieces must add up to it.
    const double volume = model::testing::Volume(column.world, column.triangles);
    // The tolerance at the end is a fraction of this volume, so a zero here would leave no
    // tolerance at all.
    ASSERT_GT(volume, 0.0);
    // Through the bent upper half of the column, which stands 2 m tall from (0.3, 0, 0).
    const Vec3 normal = glm::normalize(Vec3(0, 1, 0.2f)), point(0.3f, 1.4f, 0);
    // Read by our glTF reader or through assimp; written as glTF (posed by its skin) or OBJ.
    const std::pair<std::string, std::string> runs[] = {{"column.glb", "glb"},
                                                        {"column.glb", "gltf"},
                                                        {"column.glb", "obj"},
                                                        {"column.dae", "glb"},
                                                        {"column.dae", "obj"}};
    for (const auto& [in, ext] : runs) {
        SCOPED_TRACE(in + " to " + ext);
        const fs::path pos = d / ("col-pos." + ext), neg = d / ("col-neg." + ext);
        // The plane is given a second time as text and must stay equal to normal and point above.
        // The length differs, about 1.02 here against 1 there, but the plane is the same.
        const ToolRun r = RunTool((d / in).string() + " --normal 0,1,0.2 --point 0.3,1.4,0" +
                                  " --out-pos " + pos.string() + " --out-neg " + neg.string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(nlohmann::json::parse(r.out)["divided"].get<bool>());
        double total = 0;
        // The side factor turns the distance round for the negative piece, so a vertex on its
        // proper side gives zero or more for both files.
        for (const auto& [file, side] : {std::pair{pos, 1.0f}, std::pair{neg, -1.0f}}) {
            // Read in the file's own axes, so the positions can be compared directly with the
            // world-space plane.
            Result<model::ModelData> back =
                model::ReadModel(file.string(), {.axes = model::Axes::File});
            ASSERT_TRUE(back.ok()) << back.error();
            Result<model::FlatMesh> flat = model::Flatten(*back);
            ASSERT_TRUE(flat.ok()) << flat.error();
            EXPECT_EQ(flat->boneWeights.empty(), ext == "obj") << "glTF pieces keep their skin";
            const std::vector<Vec3> world = model::PosedPositions(*flat);
            std::vector<std::uint32_t> tris;
            // All submeshes are joined, because the volume needs the whole closed surface, caps
            // included, whichever submesh holds them.
            for (const auto& s : flat->submeshes) tris.insert(tris.end(), s.begin(), s.end());
            // Starts at 0, so only vertices on the wrong side move it. A vertex of the negative
            // piece 0.01 above the plane gives -1 * 0.01 = -0.01 and fails; the 1e-4 allowed below
            // covers rounding on the cut edge.
            float worst = 0;
            for (const Vec3& p : world) worst = std::min(worst, side * glm::dot(normal, p - point));
            EXPECT_GT(worst, -1e-4f) << file << ": a vertex on the wrong side of the plane";
            const double v = model::testing::Volume(world, tris);
            // Checked for each piece, since an empty piece beside an uncut one would still give
            // the right total.
            EXPECT_GT(v, 0.0);
            total += v;
        }
        EXPECT_NEAR(total, volume, 1e-4 * volume) << "the pieces hold the posed column's volume";
    }
}

TEST(SliceTool, CutsAnObjWithEveryCapMode) {
    const fs::path d = TempDir();
    MeshArrays m = UvSphere(16, 9, true);
    std::mt19937_64 rng(2);
    AddAttributes(m, 1 | 8, rng);
    Result<> saved = io::SaveMesh((d / "sphere.obj").string(), m, {}, {});
    ASSERT_TRUE(saved) << saved.error();
    // -1 means no capped run has happened yet. The "loop" run stores its count and the "force"
    // run, which comes after it, is compared with that.
    int previousCaps = -1;
    for (std::string caps : {"none", "loop", "force"}) {
        // Each run writes one OBJ and one glTF, so the two outputs of a single cut may differ in
        // format. The names repeat, so later modes also overwrite existing files.
        const ToolRun r = RunTool(
            (d / "sphere.obj").string() + " --normal 0.2,1,0.1 --point 0,0.1,0 --caps " + caps +
            " --out-pos " + (d / "p.obj").string() + " --out-neg " + (d / "n.gltf").string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        ExpectPieceReadsBack(j["positive"]);
        ExpectPieceReadsBack(j["negative"]);
        if (caps == "none") {
            EXPECT_EQ(j["cap_triangles"].get<int>(), 0);
        } else {
            // A plane through a closed sphere leaves a single outline, so both capping modes have
            // the same simple loop to fill and must agree on the triangle count.
            EXPECT_EQ(j["positive"]["loops"].get<int>(), 1);
            if (previousCaps >= 0) {
                EXPECT_EQ(j["cap_triangles"].get<int>(), previousCaps);
            }
            previousCaps = j["cap_triangles"].get<int>();
        }
    }
}

TEST(SliceTool, BadInputGivesOneLineAndExitCode2) {
    const fs::path d = TempDir();
    // Valid plane and output arguments shared by the three runs, so that only the input file can
    // be the cause of the error.
    const std::string args = " --normal 0,1,0 --point 0,0,0 --out-pos " + (d / "a.obj").string() +
                             " --out-neg " + (d / "b.obj").string();
    const ToolRun missing = RunTool((d / "missing.gltf").string() + args);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("missing.gltf"), std::string::npos) << missing.err;
    // Exactly one newline: a second line fails, and so does a message without its line end.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;

    { std::ofstream(d / "junk.gltf") << "{ not json"; }
    // The stream that wrote the file was a temporary, closed at the end of its own statement, so
    // the text is on disk before the tool starts.
    const ToolRun junk = RunTool((d / "junk.gltf").string() + args);
    EXPECT_EQ(junk.exitCode, 2);
    EXPECT_NE(junk.err.find("junk.gltf"), std::string::npos) << junk.err;
    EXPECT_EQ(std::count(junk.err.begin(), junk.err.end(), '\n'), 1) << junk.err;

    { std::ofstream(d / "mesh.psd") << "8BPS"; }
    const ToolRun psd = RunTool((d / "mesh.psd").string() + args);
    EXPECT_EQ(psd.exitCode, 2);
    EXPECT_NE(psd.err.find("unsupported"), std::string::npos) << psd.err;
}

// A folder of its own for one test, holding one small closed OBJ "in.obj".
fs::path FolderWithInput(const std::string& name) {
    const fs::path d = TempDir() / name;
    // Clears what an earlier run under the same process id may have left, which would otherwise
    // turn up in the snapshots.
    fs::remove_all(d);
    fs::create_directories(d);
    Result<> saved = io::SaveMesh((d / "in.obj").string(), UvSphere(8, 5, true), {}, {});
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(saved) << saved.error();
    return d;
}

// Reads in binary, so that GLB contents compare byte for byte. A file that cannot be opened gives
// an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every name in the folder with its contents (folders as "<dir>").
std::map<std::string, std::string> Snapshot(const fs::path& d) {
    std::map<std::string, std::string> out;
    // Lists the top level only: a change inside a subfolder is not seen, while any added, removed
    // or rewritten file beside it is.
    for (const auto& e : fs::directory_iterator(d))
        out[e.path().filename().string()] = e.is_directory() ? "<dir>" : Slurp(e.path());
    return out;
}

// A refusal must also leave stdout empty, where a successful run prints its JSON.
void ExpectOneLineRefusal(const ToolRun& r, const std::string& mentions) {
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(SliceTool, RefusesAnOutputThatIsTheInputOrTheOtherOutput) {
    const fs::path d = FolderWithInput("same");
    // A hard link is the input under another name, so comparing path text cannot reveal it.
    fs::create_hard_link(d / "in.obj", d / "link.obj");
    const std::string in = (d / "in.obj").string();
    struct Case {
        const char* what;
        std::string outPos, outNeg;
        const char* mentions;
    };
    // x.glb does not exist yet, so its two spellings can only be matched as paths, not as files.
    // With link.obj given for both outputs two refusals apply, and the one about the input is
    // expected.
    const Case cases[] = {
        {"positive is the input", in, (d / "n.obj").string(), "is the input"},
        {"negative is the input, spelled otherwise", (d / "p.obj").string(),
         (d / "sub" / ".." / "in.obj").string(), "is the input"},
        {"an output is a hard link to the input", (d / "link.obj").string(), (d / "n.obj").string(),
         "is the input"},
        {"both outputs one new file", (d / "x.glb").string(), (d / "." / "x.glb").string(),
         "one file"},
        {"both outputs one existing file", (d / "link.obj").string(), (d / "link.obj").string(),
         "is the input"},
        {"an unwritable type", (d / "p.obj").string(), (d / "n.stl").string(), "n.stl"},
    };
    // Made before the snapshot, so it counts as already there; "sub/../in.obj" resolves on disk
    // only while sub exists.
    fs::create_directories(d / "sub");
    // One snapshot serves every case: as none may change the folder, nothing needs cleaning up
    // between them.
    const auto before = Snapshot(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = RunTool(in + " --normal 0,1,0 --point 0,0,0 --out-pos " + c.outPos +
                                  " --out-neg " + c.outNeg);
        ExpectOneLineRefusal(r, c.mentions);
        EXPECT_EQ(Snapshot(d), before) << "nothing written, nothing replaced";
    }
    // Two existing files that are one (a hard link) are one output too.
    { std::ofstream(d / "old.obj") << "keep"; }
    fs::create_hard_link(d / "old.obj", d / "old-link.obj");
    const ToolRun r =
        RunTool(in + " --normal 0,1,0 --point 0,0,0 --out-pos " + (d / "old.obj").string() +
                " --out-neg " + (d / "old-link.obj").string());
    ExpectOneLineRefusal(r, "one file");
    // These files are newer than the snapshot, so the content is checked directly.
    EXPECT_EQ(Slurp(d / "old.obj"), "keep");
}

TEST(SliceTool, WritesBothPiecesOrNeither) {
    const fs::path d = FolderWithInput("pair");
    const std::string in = (d / "in.obj").string();
    { std::ofstream(d / "pos.obj") << "the user's own file"; }
    fs::create_directories(d / "neg.obj");  // a folder where the negative piece should go
    const auto before = Snapshot(d);
    struct Case {
        const char* what;
        std::string outNeg;
    };
    // The first target fails for want of a folder. The second may fail as late as the final move,
    // since a file cannot replace a folder, and the positive file must be untouched even then.
    const Case cases[] = {
        {"the negative piece's folder does not exist", (d / "none" / "neg.obj").string()},
        {"the negative piece cannot replace what is there", (d / "neg.obj").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = RunTool(in + " --normal 0,1,0 --point 0,0,0 --out-pos " +
                                  (d / "pos.obj").string() + " --out-neg " + c.outNeg);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(Snapshot(d), before) << "the old positive file stays, no temporary is left";
    }
    // With both targets free the pair lands, replacing the old positive file.
    const ToolRun ok = RunTool(in + " --normal 0,1,0 --point 0,0,0 --out-pos " +
                               (d / "pos.obj").string() + " --out-neg " + (d / "neg.glb").string());
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const auto after = Snapshot(d);
    // Before: in.obj, pos.obj and the folder neg.obj, three entries. After: the same three plus
    // neg.glb, so four.
    EXPECT_EQ(after.size(), before.size() + 1) << "only the new piece is added";
    EXPECT_NE(after.at("pos.obj"), before.at("pos.obj"));
    EXPECT_TRUE(after.count("neg.glb"));
}

TEST(SliceTool, RefusesPlanesItCannotUse) {
    const fs::path d = FolderWithInput("plane");
    const std::string in = (d / "in.obj").string();
    const std::string outs =
        " --out-pos " + (d / "p.obj").string() + " --out-neg " + (d / "n.obj").string();
    struct Case {
        const char* plane;
        const char* mentions;
    };
    // 1e30 is finite as a float, but the squared length, 3e60, is far beyond the float maximum of
    // about 3.4e38. The zero normal has no direction. Each message must name the option at fault.
    const Case cases[] = {
        {"--normal 1e30,1e30,1e30 --point 0,0,0", "--normal"},
        {"--normal 0,0,0 --point 0,0,0", "--normal"},
        {"--normal nan,1,0 --point 0,0,0", "--normal"},
        {"--normal 0,1,0 --point 0,inf,0", "--point"},
    };
    const auto before = Snapshot(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        ExpectOneLineRefusal(RunTool(in + " " + c.plane + outs), c.mentions);
        EXPECT_EQ(Snapshot(d), before);
    }
}

}  // namespace
}  // namespace sd::slicing::testing

// saberduel-slice on meshes the tests generate: it writes two pieces that read back with the
// counts it printed; bad input gets one error line and exit code 2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "slice/MeshIO.h"
#include "slicing/support/TestMeshes.h"

namespace sd::slicing::testing {
namespace {

namespace fs = std::filesystem;

// Result of one run of the tool. exitCode stays -1 when the shell could not be started or did not
// exit normally, so it can't be mistaken for the tool's own codes 0 and 2.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

fs::path TempDir();

// Runs the tool through the shell and blocks until it ends. Both output files are overwritten by
// the next run, so their text is copied into the result before returning.
ToolRun RunTool(const std::string& args) {
    const fs::path dir = TempDir();  // one per test process: ctest runs the cases in parallel
    const std::string outFile = (dir / "sd_slice_stdout.txt").string();
    const std::string errFile = (dir / "sd_slice_stderr.txt").string();
    // The quotes keep a tool path with spaces as one word; args is left unquoted so that the shell
    // splits it into separate options.
    const std::string cmd =
        std::string("\"") + SD_SLICE_TOOL + "\" " + args + " >" + outFile + " 2>" + errFile;
    ToolRun r;
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: exit code 2 typically arrives as 512,
    // and WEXITSTATUS turns it back into 2.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A file that can't be opened yields an empty string, not an error.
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

// The process id makes the name the same for each call within a process, so a test can write a
// file and find it again. create_directories accepts a directory that already exists.
fs::path TempDir() {
    const fs::path d = fs::temp_directory_path() / ("sd_slice_tool_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

// Loads a piece from the path the tool printed and compares its counts with the printed ones. The
// ASSERT leaves only this helper, so the calling test goes on after a failed load.
void ExpectPieceReadsBack(const nlohmann::json& piece) {
    io::LoadedMesh back;
    std::string err;
    ASSERT_TRUE(io::LoadMesh(piece["file"].get<std::string>(), back, err)) << err;
    EXPECT_EQ(back.mesh.vertices.size(), piece["vertices"].get<std::size_t>());
    EXPECT_EQ(back.mesh.TriangleCount(), piece["triangles"].get<std::size_t>());
}

TEST(SliceTool, CutsASkinnedGltfAndTheOutputsReadBack) {
    const fs::path d = TempDir();
    SkinnedMesh s = CapsuleChain(3, 12, 3, 3, 10.0f);
    std::mt19937_64 rng(1);
    AddAttributes(s.mesh, 1 | 8, rng);
    std::vector<std::string> names;
    // One name per bone, in bone order, to go with the bone matrices passed to SaveMesh.
    for (std::size_t b = 0; b < s.bones.size(); ++b) names.push_back("bone" + std::to_string(b));
    std::string err;
    ASSERT_TRUE(
        io::SaveMesh((d / "chain.gltf").string(), s.mesh, s.pose.boneLocalToWorld, names, err))
        << err;

    // The input stays chain.gltf in both rounds; only the format of the two outputs changes.
    for (std::string ext : {"gltf", "glb"}) {
        const ToolRun r =
            RunTool((d / "chain.gltf").string() + " --normal 0,1,0 --point 0,1.5,0 --out-pos " +
                    (d / ("pos." + ext)).string() + " --out-neg " + (d / ("neg." + ext)).string());
        // Must come before the parse: a failed run may print no JSON, and parse would then throw
        // and hide the tool's error text.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_TRUE(j["divided"].get<bool>());
        EXPECT_TRUE(j["skinned"].get<bool>());
        EXPECT_GE(j["positive"]["loops"].get<int>(), 1);
        EXPECT_GT(j["cap_triangles"].get<int>(), 0);
        EXPECT_EQ(j["in"]["triangles"].get<std::size_t>(), s.mesh.TriangleCount());
        ExpectPieceReadsBack(j["positive"]);
        ExpectPieceReadsBack(j["negative"]);
        // Bone weights and bind poses survive.
        io::LoadedMesh back;
        ASSERT_TRUE(io::LoadMesh((d / ("pos." + ext)).string(), back, err)) << err;
        // The piece keeps the whole set of bind poses, even for bones that lie on the other side
        // of the cut, while weights must match its own vertex count.
        EXPECT_EQ(back.mesh.bindposes.size(), s.mesh.bindposes.size());
        EXPECT_EQ(back.mesh.boneWeights.size(), back.mesh.vertices.size());
    }
}

TEST(SliceTool, CutsAnObjWithEveryCapMode) {
    const fs::path d = TempDir();
    MeshArrays m = UvSphere(16, 9, true);
    std::mt19937_64 rng(2);
    AddAttributes(m, 1 | 8, rng);
    std::string err;
    ASSERT_TRUE(io::SaveMesh((d / "sphere.obj").string(), m, {}, {}, err)) << err;
    // -1 means no capped run yet. "none" leaves it alone, "loop" stores its cap triangle count,
    // and "force" must then give the same count, so the order of the modes matters.
    int previousCaps = -1;
    for (std::string caps : {"none", "loop", "force"}) {
        // The two pieces go to different formats, so one run covers both the OBJ and the glTF
        // writer.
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
            // A plane through a sphere leaves a single outline, hence exactly one loop.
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
    // These options are valid and shared by the three runs, leaving the input file as the only
    // cause of failure.
    const std::string args = " --normal 0,1,0 --point 0,0,0 --out-pos " + (d / "a.obj").string() +
                             " --out-neg " + (d / "b.obj").string();
    const ToolRun missing = RunTool((d / "missing.gltf").string() + args);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("missing.gltf"), std::string::npos) << missing.err;
    // Counting newlines checks that the message is a single, terminated line.
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;

    { std::ofstream(d / "junk.gltf") << "{ not json"; }
    // The temporary stream above is destroyed at the end of its statement, so the text is on disk
    // before the tool opens the file.
    const ToolRun junk = RunTool((d / "junk.gltf").string() + args);
    EXPECT_EQ(junk.exitCode, 2);
    EXPECT_NE(junk.err.find("junk.gltf"), std::string::npos) << junk.err;
    EXPECT_EQ(std::count(junk.err.begin(), junk.err.end(), '\n'), 1) << junk.err;

    { std::ofstream(d / "mesh.ply") << "ply\n"; }
    const ToolRun ply = RunTool((d / "mesh.ply").string() + args);
    EXPECT_EQ(ply.exitCode, 2);
    // Here the message must name the reason, since the extension is what gets the file rejected.
    EXPECT_NE(ply.err.find("unsupported"), std::string::npos) << ply.err;
}

}  // namespace
}  // namespace sd::slicing::testing

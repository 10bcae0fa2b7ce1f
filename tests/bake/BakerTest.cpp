// The baker as the build runs it: byte-identical bakes, up-to-date stages skipped, a failed
// stage keeping the old output, the manifest's sums.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Sha256.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that sums and comparisons see the exact bytes. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole file and creates missing parent folders. The temporary stream closes at the
// end of the statement, so the text is written out before a baker started afterwards reads it.
void Spit(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file under `root` by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> files;
    // Folders themselves are not recorded, so two trees that differ only in empty folders compare
    // equal.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = Slurp(entry.path());
    return files;
}

// The code stays -1 when the command did not exit normally; out and err hold the full text of the
// two streams.
struct BakeRun {
    int code = -1;
    std::string out, err;
};

// Gives each test a folder of its own, named by process id and test name, which holds the inputs,
// the baked output and the captured streams, and is removed afterwards.
class BakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("bake_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A content folder holding the game's levels.json and a recipe folder with the given sound
    // recipe files of the game.
    void MakeInputs(const fs::path& content, const fs::path& recipes,
                    const std::vector<std::string>& soundFiles) {
        // The copies below do not overwrite, so a second call with the same folders would throw;
        // each pair of folders is filled once.
        fs::create_directories(content);
        fs::copy_file(fs::path(SD_SOURCE_DIR) / "content" / "levels.json", content / "levels.json");
        // The levels name the main scene's bot templates and the catalogue's weapons.
        for (const char* file :
             {"scenes/MainScene.json", "catalogue/Weapons.json", "catalogue/Bodies.json"}) {
            fs::create_directories((content / file).parent_path());
            fs::copy_file(fs::path(SD_SOURCE_DIR) / "content" / file, content / file);
        }
        for (const char* folder : {"bodies", "anim"})
            fs::copy(fs::path(SD_SOURCE_DIR) / "content" / folder, content / folder,
                     fs::copy_options::recursive);
        // The folder is made even when no sound files are asked for, which leaves a recipe folder
        // without recipes.
        fs::create_directories(recipes / "sounds");
        for (const std::string& f : soundFiles)
            fs::copy_file(fs::path(SD_SOURCE_DIR) / "tools" / "bake" / "sounds" / f,
                          recipes / "sounds" / f);
    }

    // Runs the real baker as a child process through the shell and waits for it. The environment
    // text is put in front of the command, so its settings hold for that one run and not for the
    // test process. Paths are wrapped in single quotes: spaces are fine, a single quote in a path
    // is not.
    BakeRun Bake(const fs::path& content, const fs::path& recipes, const fs::path& out, int jobs,
                 const std::string& environment = "") {
        // Both files are overwritten by the next run, so their text is read into the result before
        // returning. They lie directly in the test's root, outside the output folders whose trees
        // are compared.
        const fs::path outFile = root_ / "stdout.txt", errFile = root_ / "stderr.txt";
        const std::string command = environment + " '" SD_BAKER "' --content '" + content.string() +
                                    "' --recipes '" + recipes.string() + "' --out '" +
                                    out.string() + "' --jobs " + std::to_string(jobs) + " >'" +
                                    outFile.string() + "' 2>'" + errFile.string() + "'";
        BakeRun run;
        // The result is a wait status, not an exit code, and has to be unpacked before it can be
        // compared with 0 or 2.
        const int status = std::system(command.c_str());
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Slurp(outFile);
        run.err = Slurp(errFile);
        return run;
    }

    fs::path root_;
};

TEST(Sha256Test, KnownDigestsWhateverTheChunks) {
    EXPECT_EQ(sd::bake::Sha256Of(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sd::bake::Sha256Of("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first padded block.
    EXPECT_EQ(sd::bake::Sha256Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    sd::bake::Sha256 million;
    const std::string chunk(1024, 'a');
    std::size_t left = 1'000'000;
    // The piece sizes run 1, 14, 27 and so on, wrapping at 997, so pieces start and end at many
    // different places within a 64-byte block. The largest possible is 996 + 13 = 1009, which
    // still fits the 1024-byte chunk.
    for (std::size_t n = 1; left > 0; n = n % 997 + 13) {
        // The last piece is cut short so that exactly a million bytes are hashed.
        const std::size_t take = std::min(n, left);
        million.Add(std::string_view(chunk).substr(0, take));
        left -= take;
    }
    EXPECT_EQ(million.HexDigest(),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(BakerTest, SameBytesInAnyFolderWithAnyJobsLocaleAndTimeZone) {
    const std::vector<std::string> all = {"body.json", "music.json", "saber.json", "ui.json"};
    MakeInputs(root_ / "one" / "content", root_ / "one" / "recipes", all);
    // The second set of inputs lies deeper and its recipe folder has another name, so a path that
    // leaked into the output would make the bytes differ.
    MakeInputs(root_ / "elsewhere" / "deeper" / "content", root_ / "elsewhere" / "r", all);
    BakeRun a = Bake(root_ / "one" / "content", root_ / "one" / "recipes", root_ / "out_a", 1,
                     "TZ=UTC LC_ALL=C");
    BakeRun b = Bake(root_ / "elsewhere" / "deeper" / "content", root_ / "elsewhere" / "r",
                     root_ / "b" / "out", 3, "TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(a.code, 0) << a.err;
    ASSERT_EQ(b.code, 0) << b.err;
    const auto treeA = Tree(root_ / "out_a"), treeB = Tree(root_ / "b" / "out");
    // Equal counts, together with finding each path of the first tree in the second, prove that
    // both hold the same set of files.
    ASSERT_EQ(treeA.size(), treeB.size());
    for (const auto& [path, bytes] : treeA) {
        ASSERT_TRUE(treeB.count(path)) << path;
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message.
        EXPECT_TRUE(treeB.at(path) == bytes) << path << " differs";
    }
    EXPECT_EQ(treeA.at("manifest.json").find(root_.string()), std::string::npos);

    // The manifest names every file but itself, with its size and sum, under the stage that
    // made it.
    auto manifest = nlohmann::json::parse(treeA.at("manifest.json"));
    std::map<std::string, std::string> stageOf;
    for (const auto& stage : manifest["stages"])
        for (const auto& file : stage["files"]) {
            const std::string path = file["path"];
            ASSERT_TRUE(treeA.count(path)) << path;
            EXPECT_EQ(file["size"].get<std::size_t>(), treeA.at(path).size()) << path;
            EXPECT_EQ(file["sha256"], sd::bake::Sha256Of(treeA.at(path))) << path;
            stageOf[path] = stage["name"];
        }
    // Each listed path was found in the tree above, so equal counts mean that no baked file goes
    // unlisted; the 1 is the manifest itself.
    EXPECT_EQ(stageOf.size() + 1, treeA.size());
    EXPECT_EQ(stageOf["scenes/Level_30.json"], "levels");
    EXPECT_EQ(stageOf["scenes/TutorLevel.json"], "levels");
    EXPECT_EQ(stageOf["video/intro.mkv"], "intro");
    EXPECT_EQ(stageOf["ui/window_icon.png"], "icon");
    EXPECT_EQ(stageOf["video/tutor_attack.mp4"], "tutor");
    EXPECT_EQ(stageOf["music/hub_1.ogg"], "sounds");
    EXPECT_EQ(stageOf["fonts/LICENSE"], "fonts");
    EXPECT_EQ(stageOf["textures/cap_burn.png"], "textures");
    EXPECT_EQ(stageOf["models/bodies/Brawler.glb"], "bodies");
    EXPECT_EQ(stageOf["templates/bodies/Brawler.json"], "bodies");
    EXPECT_EQ(stageOf["anim/clips/dual/Attack_2.anim.json"], "anim");
    EXPECT_NE(a.out.find("bake: levels 31 scenes, "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("bake: 10 stages: 10 baked, 0 up to date, "), std::string::npos) << a.out;
}

// The steps share one output folder and each starts from what the one before left there, so their
// order matters.
TEST_F(BakerTest, UpToDateStagesAreSkippedAndAFailedStageKeepsItsOldFiles) {
    const fs::path content = root_ / "content", recipes = root_ / "recipes", out = root_ / "out";
    // With ui.json as the only recipe the sounds stage makes effects but no tracks, as the count
    // of 14 effects and 0 tracks below shows.
    MakeInputs(content, recipes, {"ui.json"});
    ASSERT_EQ(Bake(content, recipes, out, 2).code, 0);

    BakeRun again = Bake(content, recipes, out, 2);
    EXPECT_EQ(again.code, 0) << again.err;
    // The text is cut before the summary line, so the rest must be exactly these ten lines, in the
    // order of the stages even though two jobs work on them.
    EXPECT_EQ(again.out.substr(0, again.out.find("bake: 10 stages")),
              "bake: levels up to date\nbake: intro up to date\nbake: sounds up to date\n"
              "bake: fonts up to date\nbake: textures up to date\nbake: bodies up to date\n"
              "bake: anim up to date\nbake: pictures up to date\nbake: icon up to date\n"
              "bake: tutor up to date\n");

    // A changed input remakes its stage only; a missing output remakes its stage too.
    auto levels = nlohmann::ordered_json::parse(Slurp(content / "levels.json"));
    // A copy of the first level is appended, so the 31 scenes become 32 and the new one is
    // Level_31.
    levels["levels"].push_back(levels["levels"][0]);
    Spit(content / "levels.json", levels.dump(1));
    // No sound input changes here, so the missing file alone must cause the sounds stage to run
    // again.
    fs::remove(out / "ui" / "tap.wav");
    BakeRun changed = Bake(content, recipes, out, 2);
    EXPECT_EQ(changed.code, 0) << changed.err;
    EXPECT_NE(changed.out.find("bake: levels 32 scenes, "), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("bake: intro up to date"), std::string::npos) << changed.out;
    EXPECT_NE(changed.out.find("bake: sounds 14 effects, 0 tracks"), std::string::npos)
        << changed.out;
    EXPECT_TRUE(fs::exists(out / "scenes" / "Level_31.json"));
    EXPECT_TRUE(fs::exists(out / "ui" / "tap.wav"));

    // Fewer levels: the stage's files it no longer makes go.
    levels["levels"].erase(levels["levels"].size() - 1);
    // The list is back to its first length, so Level_31 is now a leftover from the previous bake.
    Spit(content / "levels.json", levels.dump(1));
    ASSERT_EQ(Bake(content, recipes, out, 2).code, 0);
    EXPECT_FALSE(fs::exists(out / "scenes" / "Level_31.json"));

    // A stage the baker no longer has takes its files with it.
    auto manifest = nlohmann::ordered_json::parse(Slurp(out / "manifest.json"));
    // The invented stage gets a manifest entry and a file on disk, since the baker can only learn
    // from the old manifest that the file was its own.
    manifest["stages"].push_back(
        {{"name", "retired"},
         {"stamp", "0"},
         {"files", {{{"path", "old/thing.txt"}, {"size", 1}, {"sha256", "0"}}}}});
    Spit(out / "manifest.json", manifest.dump(1));
    Spit(out / "old" / "thing.txt", "x");
    ASSERT_EQ(Bake(content, recipes, out, 2).code, 0);
    EXPECT_FALSE(fs::exists(out / "old" / "thing.txt"));
    EXPECT_EQ(Slurp(out / "manifest.json").find("retired"), std::string::npos);

    // Bad input in two stages: one line each naming file and field, exit 2, everything as it
    // was, no temporary folder left; the good stage still counts as up to date.
    const auto before = Tree(out);
    levels["levels"][1]["objects"] = 5;
    Spit(content / "levels.json", levels.dump(1));
    std::string ui = Slurp(recipes / "sounds" / "ui.json");
    // The 14 characters replaced are exactly the text "length": 0.09, including its quotes; the
    // new -1 lies below the lower limit of 0.01.
    ui.replace(ui.find("\"length\": 0.09"), 14, "\"length\": -1");
    Spit(recipes / "sounds" / "ui.json", ui);
    BakeRun bad = Bake(content, recipes, out, 2);
    EXPECT_EQ(bad.code, 2);
    // The whole error text is compared, so further lines would fail the test, and the levels error
    // must come first although two jobs run.
    EXPECT_EQ(bad.err, "bake: error: " + (content / "levels.json").string() +
                           ": levels[1].objects: not a list\n"
                           "bake: error: " +
                           (recipes / "sounds" / "ui.json").string() +
                           ": sounds[0].length: -1 is outside 0.01 to 30\n");
    // The eight untouched stages and the two failed ones add up to the ten.
    EXPECT_NE(bad.out.find("10 stages: 0 baked, 8 up to date, 2 failed"), std::string::npos)
        << bad.out;
    EXPECT_TRUE(Tree(out) == before);
    EXPECT_FALSE(fs::exists(out / ".bake"));
}

TEST_F(BakerTest, RecipeErrorsNameTheField) {
    struct Case {
        const char* recipe;
        const char* line;
    };
    // Each recipe has one fault, and the expected line gives the way to it with indices from 0. A
    // repeated name is reported at its second use, so at sounds[1]; text that does not parse has
    // no field to name, only the file.
    const Case cases[] = {
        {R"({"sounds": [{"name": "sfx/a", "layers": [{"wave": "hiss"}]}]})",
         "sounds[0].layers[0].wave: \"hiss\" is not one of sine, triangle, saw, square, noise, "
         "brown"},
        {R"({"sounds": [{"name": "sfx/a", "length": [2, 1], "layers": [{}]}]})",
         "sounds[0].length: range [2, 1] runs backwards"},
        {R"({"sounds": [{"name": "sfx/a", "layers": []}]})", "sounds[0].layers: empty"},
        {R"({"sounds": [{"name": "sfx/a", "layers": [{}]}, {"name": "sfx/a", "layers": [{}]}]})",
         "sounds[1].name: \"sfx/a\" is made twice"},
        {R"({"instruments": {"k": {"layers": [{}]}}, "tracks": [{"name": "music/a",
             "chords": [0], "parts": [{"name": "p", "instrument": "k", "notes": "root"}]}]})",
         "tracks[0].parts[0].notes: instrument \"k\" is not pitched"},
        {R"({"tracks": [{"name": "music/a", "chords": [0], "parts": [{"name": "p",
             "instrument": "piano"}]}]})",
         "tracks[0].parts[0].instrument: no instrument \"piano\" in this file"},
        {R"({"sound": []})", "sound: not a recipe field (sounds, instruments, tracks)"},
        {R"([1, 2)", "not a JSON object"},
    };
    const fs::path content = root_ / "content", recipes = root_ / "recipes";
    // No real sound recipes are copied, so bad.json, rewritten for each case, is the only one the
    // baker finds.
    MakeInputs(content, recipes, {});
    for (const Case& c : cases) {
        Spit(recipes / "sounds" / "bad.json", c.recipe);
        BakeRun run = Bake(content, recipes, root_ / "out", 1);
        EXPECT_EQ(run.code, 2) << c.recipe;
        EXPECT_EQ(run.err, "bake: error: " + (recipes / "sounds" / "bad.json").string() + ": " +
                               c.line + "\n")
            << c.recipe;
        // The recipes here name their sounds sfx/a, so this folder would appear if anything of a
        // faulty recipe were written.
        EXPECT_FALSE(fs::exists(root_ / "out" / "sfx"));
    }
}

TEST_F(BakerTest, RefusesABakedFolderOverlappingTheSources) {
    const fs::path content = root_ / "content", recipes = root_ / "recipes";
    MakeInputs(content, recipes, {"ui.json"});
    // The three ways to overlap: inside a source folder, the same as one, and a parent of both.
    for (const fs::path& out : {content / "baked", recipes, root_}) {
        BakeRun run = Bake(content, recipes, out, 1);
        EXPECT_EQ(run.code, 2) << out;
        EXPECT_NE(run.err.find("the baked folder overlaps"), std::string::npos) << run.err;
    }
    // The refusal has to come before anything is written, so neither the new folder nor a manifest
    // in the parent may exist.
    EXPECT_FALSE(fs::exists(content / "baked"));
    EXPECT_FALSE(fs::exists(root_ / "manifest.json"));
}

}  // namespace

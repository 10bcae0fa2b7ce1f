// saberduel-bake --check on a small content tree: clean it passes, and each kind of fault made in
// it gives its one line naming the file, the path to the value and the fault.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Lint.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The real content is only copied from. Every edit goes to the copy under the temporary folder.
const fs::path kSource = fs::path(SD_SOURCE_DIR) / "content";

// Replaces the whole file and makes its folders first, so callers can name a path in a tree that
// does not exist yet. The file is closed when the statement ends.
void Spit(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Builds a small content tree that passes the lint, so a test can introduce one fault and expect
// one line. The members are public because the case functions reach them through a LintTest
// reference, which protected access would not allow from the derived test classes.
class LintTest : public ::testing::Test {
public:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // folders.
        root_ = fs::temp_directory_path() /
                ("lint_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The copies below fail on files that already exist, and one test calls SetUp again for
        // each of its cases.
        fs::remove_all(root_);
        content_ = root_ / "content";
        baked_ = root_ / "baked";
        // One body, the animation, the catalogues (every weapon with its set) and a template.
        fs::create_directories(content_ / "bodies");
        fs::copy_file(kSource / "bodies" / "Recruit.json", content_ / "bodies" / "Recruit.json");
        fs::copy(kSource / "anim", content_ / "anim", fs::copy_options::recursive);
        fs::copy(kSource / "catalogue", content_ / "catalogue", fs::copy_options::recursive);
        fs::copy(kSource / "audio", content_ / "audio", fs::copy_options::recursive);
        // The sound bank is baked already.
        for (int i = 1; i <= 3; ++i)
            Spit(baked_ / "sfx" / ("saber_swing_" + std::to_string(i) + ".wav"), "RIFF");
        // The recursive copy makes its target folder but not the folder above it, so that one has
        // to exist first.
        fs::create_directories(content_ / "materials");
        fs::copy(kSource / "materials" / "skins", content_ / "materials" / "skins",
                 fs::copy_options::recursive);
        // Reduced to the one body whose recipe was copied above, since a listed body without a
        // recipe is a fault.
        Spit(content_ / "catalogue" / "Bodies.json",
             R"({"type": "BodiesScrObj", "fields": {"BodiesData": [{"Name": "Recruit"}]}})");
        // Item 0 is the only body in the catalogue. The cases address these steps by index, so
        // their order matters: step 0 is the colour and step 1 the body.
        Spit(content_ / "catalogue" / "Rewards.json",
             R"({"type": "RewardsItemScrObj", "fields": {"RewardSteps": [
                  {"ItemType": "Color", "ItemID": 1, "RewardPercent": 50},
                  {"ItemType": "Body", "ItemID": 0, "RewardPercent": 25}]}})");
        // Erasing a key that is not there does nothing, so weapons with a single saber pass
        // through as well. One case below removes the animation set of weapon 3, so the catalogue
        // must hold at least four weapons.
        Edit("catalogue/Weapons.json", [](Json& d) {
            for (Json& w : d["fields"]["WeaponsData"]) {
                w["animOvveride"] = "anim/overrides/Single.json";
                // The saber templates are not part of this small tree.
                w.erase("saberPrefab");
                w.erase("leftSaberPrefab");
                // Nor are the item pictures, which the pictures stage draws.
                w.erase("Sprite");
            }
        });
        Edit("catalogue/Colors.json", [](Json& d) {
            for (Json& c : d["fields"]["ColorsData"]) c.erase("Sprite");
        });
        // The cases reach the three components by index: 0 has the material, 1 the speed. The mesh
        // of the third is in neither the content nor the baked folder; it still passes, because
        // the bake makes it from the Recruit's recipe.
        Spit(content_ / "templates" / "Wall.json", R"({"objects": [{"name": "Wall", "components": [
               {"type": "MeshRenderer", "fields": {"sharedMaterials": ["materials/skins/Jade.json"]}},
               {"type": "WallScript", "fields": {"wallDownSpeed": 1}},
               {"type": "SkinnedMeshRenderer", "fields": {"sharedMesh": "models/bodies/Recruit.glb"}}]}]})");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The path is relative to the content folder, and the file must exist and hold valid JSON,
    // since the parse throws otherwise. The document is read completely before the same file is
    // written again.
    void Edit(const std::string& file, const std::function<void(Json&)>& change) {
        std::ifstream in(content_ / file);
        Json doc = Json::parse(in);
        change(doc);
        Spit(content_ / file, doc.dump(1));
    }
    std::vector<std::string> Lint() { return sd::bake::LintContent(content_, baked_); }

    fs::path root_, content_, baked_;
};

TEST_F(LintTest, ACleanTreePassesAndNamesWhatTheStagesWillMakeAsFound) {
    // Works because googletest evaluates the streamed message only on failure, so front() is not
    // called on an empty list.
    const auto faults = Lint();
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(LintTest, EachFaultIsOneLineNamingFileFieldAndWhat) {
    struct Case {
        const char* what;
        std::function<void(LintTest&)> make;
        // Compared as the beginning of the reported line. This lets the case of the too fine shell
        // stop at "the shell has" and leave out the count that follows.
        std::string line;  // the fault's line, after the content folder
    };
    // Each function must cause exactly one fault, so a change that would upset a second rule does
    // not belong in this table.
    const Case cases[] = {
        {"bad JSON",
         [](LintTest& t) { Spit(t.content_ / "templates" / "Broken.json", "{\"objects\": ["); },
         "templates/Broken.json: not valid JSON"},
        {"a missing reference",
         [](LintTest& t) {
             t.Edit("templates/Wall.json", [](Json& d) {
                 d["objects"][0]["components"][0]["fields"]["sharedMaterials"][0] =
                     "materials/Nope.json";
             });
         },
         "templates/Wall.json: objects[0].components[0].fields.sharedMaterials[0]: "
         "\"materials/Nope.json\" is missing"},
        {"a path out of the asset folders",
         [](LintTest& t) {
             t.Edit("templates/Wall.json", [](Json& d) {
                 d["objects"][0]["components"][0]["fields"]["sharedMaterials"][0] =
                     "../secret.json";
             });
         },
         "templates/Wall.json: objects[0].components[0].fields.sharedMaterials[0]: "
         "\"../secret.json\" leaves the asset folders"},
        {"an item outside its catalogue",
         [](LintTest& t) {
             t.Edit("catalogue/Rewards.json",
                    [](Json& d) { d["fields"]["RewardSteps"][1]["ItemID"] = 5; });
         },
         "catalogue/Rewards.json: fields.RewardSteps[1].ItemID: 5 is outside the 1 bodies"},
        {"a weapon reward step",
         [](LintTest& t) {
             t.Edit("catalogue/Rewards.json",
                    [](Json& d) { d["fields"]["RewardSteps"][0]["ItemType"] = "Weapon"; });
         },
         "catalogue/Rewards.json: fields.RewardSteps[0].ItemType: a reward step never gives a "
         "weapon"},
        {"a weapon without its animation set",
         [](LintTest& t) {
             t.Edit("catalogue/Weapons.json",
                    [](Json& d) { d["fields"]["WeaponsData"][3].erase("animOvveride"); });
         },
         "catalogue/Weapons.json: fields.WeaponsData[3].animOvveride: missing: the weapon would "
         "keep the animation set of the one before"},
        {"a divisor speed of 0",
         [](LintTest& t) {
             t.Edit("templates/Wall.json", [](Json& d) {
                 d["objects"][0]["components"][1]["fields"]["wallDownSpeed"] = 0;
             });
         },
         "templates/Wall.json: objects[0].components[1].fields.wallDownSpeed: must be a number "
         "above 0"},
        {"a clip stretched by a negative time",
         [](LintTest& t) {
             t.Edit("anim/keys/heavy/Attack_0.json", [](Json& d) { d["timeScale"] = -1; });
         },
         "anim/keys/heavy/Attack_0.json: timeScale: must be above 0 and at most 10"},
        {"a body without chains",
         [](LintTest& t) { t.Edit("bodies/Recruit.json", [](Json& d) { d.erase("chains"); }); },
         "bodies/Recruit.json: chains: the chains must add 2 to 6 bones (0)"},
        {"a body whose shell is too fine",
         [](LintTest& t) { t.Edit("bodies/Recruit.json", [](Json& d) { d["cell"] = 0.015; }); },
         "bodies/Recruit.json: the shell has"},
        {"a catalogue body without a recipe",
         [](LintTest& t) {
             t.Edit("catalogue/Bodies.json", [](Json& d) {
                 // The inner pair makes this an object with one key. It becomes the second body,
                 // hence BodiesData[1] in the expected line.
                 d["fields"]["BodiesData"].push_back({{"Name", "Ghost"}});
             });
         },
         "catalogue/Bodies.json: fields.BodiesData[1].Name: no body recipe "
         "content/bodies/Ghost.json"},
        {"a key pose of a bone the skeleton lacks",
         [](LintTest& t) {
             t.Edit("anim/keys/Idle.json", [](Json& d) {
                 d["keys"][1]["bones"]["Tail"] = Json::array({0, 0, 0});
             });
         },
         "anim/keys/Idle.json: keys[1].bones.Tail: not a bone of the skeleton"},
    };
    for (const Case& c : cases) {
        // Googletest runs SetUp once per test, so it is called by hand here to remove the fault of
        // the case before.
        SetUp();
        c.make(*this);
        const auto faults = Lint();
        ASSERT_EQ(faults.size(), 1u) << c.what << (faults.empty() ? "" : ": " + faults[0]);
        // Joining with the path operator puts the content folder and a separator in front of the
        // line. It does not normalise the result, so the "../secret.json" inside one message stays
        // as written.
        EXPECT_EQ(faults[0].rfind((content_ / c.line).string(), 0), 0u)
            << c.what << ": " << faults[0];
    }
}

TEST_F(LintTest, TheCheckExitsWith2AndLeavesTheBakedFolderAlone) {
    // This test runs the built program itself, so it also covers the exit code and the printed
    // prefix, which the direct call to the lint does not show.
    Spit(content_ / "templates" / "Broken.json", "[");
    Spit(baked_ / "scenes" / "Level_1.json", "{\"objects\": []}");
    const fs::path err = root_ / "err.txt", out = root_ / "out.txt";
    // The quotes keep paths with spaces in one piece for the shell. Both output files go beside
    // the baked folder and not into it, so the count of its files below is not disturbed.
    const std::string command = "'" SD_BAKER "' --check --content '" + content_.string() +
                                "' --out '" + baked_.string() + "' >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    // On POSIX, system() returns a wait status and not the exit code. The code can be taken from
    // it only if the process ended normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    // The whole error output is compared, so a second line or any other text would fail the test.
    EXPECT_EQ(text.str(), "bake: error: " + (content_ / "templates" / "Broken.json").string() +
                              ": not valid JSON\n");
    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(baked_))
        files += e.is_regular_file() ? 1 : 0;
    // The three swing sounds from SetUp and the level written above make 4.
    EXPECT_EQ(files, 4u) << "nothing written beside the old output";
    EXPECT_TRUE(fs::exists(baked_ / "scenes" / "Level_1.json"));
}

}  // namespace

// A player's own fighter checked and imported: a generated skinned model with renamed joints, in
// centimetres, arms down in an A-pose and finger joints the game has no bone for. Each bad
// input is one line, exit 2 and an untouched content folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BodyBuilder.h"
#include "BodyImport.h"
#include "Stage.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace sd;
using namespace sd::bake;

// The "mdl:" prefix goes on the mesh's joints in Exported, on the map's values in Map and on the
// names the cases put in, so all three agree on a joint while none of them equals the game's own
// bone name.
std::string Joint(const std::string& bone) {
    return "mdl:" + bone;
}

// The Recruit's body as another tool would export it: every joint renamed, centimetres, the
// upper arms swung 45 degrees down about the shoulders, and two finger joints that carry nothing.
BodyModel Exported() {
    std::ifstream in(std::string(SD_SOURCE_DIR) + "/content/bodies/Recruit.json");
    Result<BodyRecipe> recipe = ParseBodyRecipe(Json::parse(in), "Recruit.json");
    EXPECT_TRUE(recipe.ok()) << recipe.error();
    // EXPECT and not ASSERT here, because a fatal googletest assertion returns without a value and
    // so does not compile in a function that returns a BodyModel.
    Result<BodyModel> built = BuildBody(*recipe);
    EXPECT_TRUE(built.ok()) << built.error();
    BodyModel body = *built;
    model::FlatMesh& m = body.mesh;
    for (Vec3& p : m.positions) p *= 100.0f;
    // Only the translation column is scaled. Multiplying the whole matrix would also put a factor
    // of 100 into the joint's axes, and everything below it would then be scaled twice.
    for (Mat4& w : m.boneWorld) w[3] = Vec4(Vec3(w[3]) * 100.0f, 1.0f);
    // The inverse binds have to follow the scaled frames, so they are worked out again before the
    // arms move. At this point frame times inverse bind is the identity for each joint; the swing
    // below breaks that for the arms alone.
    for (std::size_t b = 0; b < m.boneWorld.size(); ++b)
        m.bindposes[b] = glm::inverse(m.boneWorld[b]);
    // A-pose: the node frames hang the arms; the inverse binds stay those of the T-pose mesh.
    auto below = [&](int bone, int top) {
        // Climbs the parent links until it meets top or runs past a root, whose parent is
        // negative. A bone counts as below itself, so the upper arm turns along with its forearm
        // and hand.
        for (int b = bone; b >= 0; b = body.bones[b].parent)
            if (b == top)
                return true;
        return false;
    };
    for (const char* side : {"_L", "_R"}) {
        const int upper = body.Find(std::string("UpperArm") + side);
        const Vec3 pivot = Vec3(m.boneWorld[upper][3]);
        // The two arms need opposite turns about z to go down. An arm along +x turned by -45
        // degrees points to (0.71, -0.71), and one along -x turned by +45 points to (-0.71,
        // -0.71).
        const float sign = pivot.x > 0 ? -1.0f : 1.0f;
        // Read from right to left: bring the shoulder to the origin, turn, and put it back. The
        // shoulder itself stays where it was. The product works in model space, which is why it is
        // multiplied on the left of each frame.
        const Mat4 swing = glm::translate(Mat4(1.0f), pivot) *
                           glm::rotate(Mat4(1.0f), glm::radians(45.0f) * sign, Vec3(0, 0, 1)) *
                           glm::translate(Mat4(1.0f), -pivot);
        // The same index is used for the body's bones and the mesh's joint frames, so the loop
        // stops at the end of the shorter list.
        for (std::size_t b = 0; b < body.bones.size() && b < m.boneWorld.size(); ++b)
            if (below(static_cast<int>(b), upper))
                m.boneWorld[b] = swing * m.boneWorld[b];
    }
    // Only the mesh's names change. The entries of body.bones keep theirs, and SetUp relies on
    // that when it calls Joint(b.name).
    for (std::string& name : m.boneNames) name = Joint(name);
    for (const char* finger : {"finger_L", "finger_R"}) {
        const int hand = body.Find(std::string("Hand") + (finger[7] == 'L' ? "_L" : "_R"));
        // Names, frames and inverse binds are parallel arrays, so a joint is added to all three.
        // The new indices come after the existing ones, so no vertex weight refers to them.
        m.boneNames.push_back(finger);
        m.boneWorld.push_back(m.boneWorld[hand]);
        m.bindposes.push_back(m.bindposes[hand]);
    }
    return body;
}

// Maps every canonical bone to its renamed joint, so the map is complete until a case changes it.
// The tail's joint is a placeholder that SetUp replaces with one the body has.
Json Map() {
    Json map = {{"name", "Robot"}, {"height", 1.8}, {"bones", Json::object()}};
    for (const char* bone : kCanonicalBones) map["bones"][bone] = Joint(bone);
    map["chains"] = Json::array({{{"name", "Tail"}, {"bones", {Joint("Ponytail_1")}}}});
    return map;
}

// Each test changes body and map in memory, and Run then writes them to disk and calls the command
// on the files. Changes made after Run have no effect until the next Run.
class BodyImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("body_import_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An old folder must go first: copy_file throws when its target exists, and the bad input
        // test calls SetUp again for each case. Only the catalogue is copied, so content/bodies
        // does not exist until an import makes it.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "catalogue");
        for (const char* f : {"Bodies.json", "Rewards.json"})
            fs::copy_file(fs::path(SD_SOURCE_DIR) / "content" / "catalogue" / f,
                          dir / "content" / "catalogue" / f);
        body = Exported();
        map = Map();
        // Chains are whatever the body has; the Recruit's first chain stands in for a tail.
        bool hasChain = false;
        for (const BodyBone& b : body.bones) hasChain = hasChain || b.chain;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with the
        // placeholder chain.
        ASSERT_TRUE(hasChain);
        for (const BodyBone& b : body.bones)
            if (b.chain) {
                map["chains"][0]["bones"] = {Joint(b.name)};
                break;
            }
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the model and the map, runs the command and keeps what it printed.
    int Run(const std::string& command) {
        EXPECT_TRUE(WriteBodyModel(body, (dir / "robot.glb").string()).ok());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the command reads it.
        std::ofstream(dir / "robot.json") << map.dump();
        // The command writes to the streams it is given, so its output can be read back without
        // redirecting the process's own. The system deletes such a temporary file once it is
        // closed.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        std::vector<std::string> args = {command, (dir / "robot.glb").string(), "--map",
                                         (dir / "robot.json").string()};
        if (command == "import-body")
            args.insert(args.end(), {"--content", (dir / "content").string()});
        const int code = BodyCommand(args, out, err);
        auto slurp = [](std::FILE* f) {
            std::string s;
            // The position is at the end after the command's writes, and C requires a reposition
            // between writing and reading the same stream. The lambda also closes the file, so
            // each stream can be read once.
            std::rewind(f);
            for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
            std::fclose(f);
            return s;
        };
        printed = slurp(out);
        errors = slurp(err);
        return code;
    }
    std::string Catalogue(const char* file) {
        return *ReadFile(dir / "content" / "catalogue" / file);
    }

    fs::path dir;
    BodyModel body;
    Json map;
    std::string printed, errors;
};

TEST_F(BodyImportTest, CheckReportsMappingWeightsEdgesHeightAndRestPose) {
    ASSERT_EQ(Run("check-body"), 0) << errors;
    EXPECT_EQ(errors, "");
    // Reads the two files that Run has just left in the folder, so the numbers and the printed
    // text describe the same input.
    Result<BodyCheck> check = CheckBody(dir / "robot.glb", dir / "robot.json");
    ASSERT_TRUE(check.ok()) << check.error();
    EXPECT_EQ(check->mapped, kCanonicalBones.size());
    // The fingers are in neither the bones nor the chains of the map. The bound is a lower one, so
    // other joints left out of the map may be counted too.
    EXPECT_GE(check->folded, 2u) << "the finger joints fold into the hands";
    EXPECT_EQ(check->openEdges, 0u);
    // The scale takes the model's own units to the 1.8 of the map: a model 180 units tall would
    // get 1.8 / 180 = 0.01.
    EXPECT_NEAR(check->modelHeight * check->scale, 1.8f, 1e-4f);
    EXPECT_NEAR(check->scale, 1.8f / check->modelHeight, 1e-6f);
    EXPECT_GT(check->modelHeight, 100.0f) << "centimetres";
    EXPECT_NEAR(check->armDropDegrees, 45.0f, 1.0f);
    // The count is written out here, so a change to the canonical bones has to be made in this
    // text as well.
    EXPECT_NE(printed.find("21 of 21 bones mapped"), std::string::npos) << printed;
    EXPECT_NE(printed.find("open edges: 0"), std::string::npos) << printed;
    EXPECT_NE(printed.find("45 degrees below"), std::string::npos) << printed;
}

TEST_F(BodyImportTest, BadInputIsOneLineExitTwoAndNothingWritten) {
    struct Case {
        const char* what;
        std::function<void(BodyModel&, Json&)> change;
        std::string fault;
    };
    // Each change breaks one rule of an otherwise good pair. Giving Chest the joint of Spine, for
    // example, leaves mdl:Spine claimed by two bones, while the chain case reuses the joint that
    // Head already holds.
    const Case cases[] = {
        {"a required bone unmapped", [](BodyModel&, Json& m) { m["bones"].erase("Neck"); },
         "bones.Neck: not mapped"},
        {"a joint mapped twice", [](BodyModel&, Json& m) { m["bones"]["Chest"] = Joint("Spine"); },
         "is mapped twice"},
        {"a chain joint that is a mapped bone",
         [](BodyModel&, Json& m) { m["chains"][0]["bones"] = {Joint("Head")}; }, "is mapped twice"},
        {"a joint the skin lacks", [](BodyModel&, Json& m) { m["bones"]["Head"] = "skull"; },
         "bones.Head: no joint \"skull\""},
        {"a bone the game has not", [](BodyModel&, Json& m) { m["bones"]["Tail"] = "tail"; },
         "bones.Tail: not a body bone"},
        {"a name that is a path", [](BodyModel&, Json& m) { m["name"] = "../Robot"; },
         "name: \"../Robot\" is not"},
        {"no skin",
         [](BodyModel& b, Json&) {
             b.mesh.boneWeights.clear();
             b.mesh.bindposes.clear();
             b.mesh.boneWorld.clear();
             b.mesh.boneNames.clear();
         },
         "no skin"},
        {"an unweighted vertex",
         [](BodyModel& b, Json&) {
             b.mesh.boneWeights[7].weight = {0, 0, 0, 0};
         },
         "vertex 7 is weighted to no joint"},
        {"over 200,000 triangles",
         [](BodyModel& b, Json&) {
             auto& sm = b.mesh.submeshes[0];
             // A copy is needed because a vector may not insert a range of its own elements. Whole
             // copies are added until the index count divided by 3 first exceeds the limit.
             const auto once = sm;
             while (sm.size() / 3 <= kMaxImportTriangles)
                 sm.insert(sm.end(), once.begin(), once.end());
         },
         "more than 200000"},
    };
    const std::string bodies = Catalogue("Bodies.json"), rewards = Catalogue("Rewards.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        body = Exported();
        map = Map();
        // Gives each case an unchanged body, map and content folder. It has to run before the
        // change, since it overwrites both members.
        SetUp();
        c.change(body, map);
        EXPECT_EQ(Run("import-body"), 2);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        // A search that may only match at position 0 is a test for the prefix.
        EXPECT_EQ(errors.rfind("bake: error: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.fault), std::string::npos) << errors;
        // SetUp makes no such folder, so finding it would mean the import had begun to write
        // before it refused.
        EXPECT_FALSE(fs::exists(dir / "content" / "bodies"));
        EXPECT_EQ(Catalogue("Bodies.json"), bodies);
        EXPECT_EQ(Catalogue("Rewards.json"), rewards);
    }
}

TEST_F(BodyImportTest, AnOpenMeshOnlyWarns) {
    // Drops the last triangle, three indices. In a closed mesh two triangles share each edge, so
    // the three edges of the lost one are left with a single triangle each, which gives the count
    // of 3 below.
    body.mesh.submeshes[0].resize(body.mesh.submeshes[0].size() - 3);
    ASSERT_EQ(Run("check-body"), 0) << errors;
    EXPECT_NE(printed.find("open edges: 3"), std::string::npos) << printed;
    EXPECT_NE(errors.find("bake: warning: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("3 open edges"), std::string::npos) << errors;
}

TEST_F(BodyImportTest, ImportCopiesBothFilesListsTheBodyAndRewardsItFirst) {
    const Json oldBodies = Json::parse(Catalogue("Bodies.json"));
    const Json oldRewards = Json::parse(Catalogue("Rewards.json"));
    ASSERT_EQ(Run("import-body"), 0) << errors;
    const fs::path user = dir / "content" / "bodies" / "user";
    EXPECT_EQ(*ReadFile(user / "Robot.glb"), *ReadFile(dir / "robot.glb"));
    EXPECT_EQ(*ReadFile(user / "Robot.json"), *ReadFile(dir / "robot.json"));

    const Json bodies = Json::parse(Catalogue("Bodies.json"));
    const Json& list = bodies["fields"]["BodiesData"];
    // A body's id is its position in the list, so the new one gets the old length as its id. The
    // earlier entries must stay in place, or the ids already in use would point to other bodies.
    const std::size_t id = oldBodies["fields"]["BodiesData"].size();
    ASSERT_EQ(list.size(), id + 1);
    for (std::size_t i = 0; i < id; ++i) EXPECT_EQ(list[i], oldBodies["fields"]["BodiesData"][i]);
    EXPECT_EQ(list[id]["Name"], "Robot");
    EXPECT_EQ(list[id]["PlayerPrefab"], "templates/players/Player_Robot.json");

    const Json rewards = Json::parse(Catalogue("Rewards.json"));
    const Json& steps = rewards["fields"]["RewardSteps"];
    ASSERT_EQ(steps.size(), oldRewards["fields"]["RewardSteps"].size() + 1);
    EXPECT_EQ(steps[0], Json({{"ItemType", "Body"}, {"ItemID", id}, {"RewardPercent", 100}}));
    // The new step goes in at the front, so old step 0 is now step 1, and so on in the same order.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], oldRewards["fields"]["RewardSteps"][i - 1]);
    // The catalogue keeps its one-entry-a-line layout.
    EXPECT_NE(Catalogue("Bodies.json").find("\n    {\"Name\": \"Robot\""), std::string::npos);

    // The name is taken now: a second import writes nothing.
    const std::string afterBodies = Catalogue("Bodies.json");
    EXPECT_EQ(Run("import-body"), 2);
    EXPECT_NE(errors.find("\"Robot\" is body"), std::string::npos) << errors;
    EXPECT_EQ(Catalogue("Bodies.json"), afterBodies);
}

}  // namespace

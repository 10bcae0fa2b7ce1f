// Body recipes read and built directly: a bad recipe is one line naming the file and field, and
// no recipe, however far its shapes reach, makes the builder run away.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BodyBuilder.h"

namespace {

using Json = nlohmann::json;

// Parses the file anew on each call, so a case can change its document without touching the next
// one's.
Json Recruit() {
    std::ifstream in(std::string(SD_SOURCE_DIR) + "/content/bodies/Recruit.json");
    return Json::parse(in);
}

TEST(BodyRecipeTest, ABadRecipeIsOneLineNamingTheField) {
    struct Case {
        const char* what;
        // The change is made to the parsed document, before the recipe is read from it. The line
        // is compared whole, so a change of wording in the parser shows up here.
        std::function<void(Json&)> change;
        std::string line;
    };
    const Case cases[] = {
        {"no name", [](Json& d) { d.erase("name"); }, "f.json: name: missing"},
        {"a height out of range", [](Json& d) { d["height"] = 7; },
         "f.json: height: must be 1.2 to 2.4 m"},
        {"a text for a number", [](Json& d) { d["proportions"]["arm"] = "thick"; },
         "f.json: proportions.arm: not a number"},
        {"a flat ellipsoid",
         [](Json& d) {
             // Only the middle of the three sizes is 0, which is why the message points at
             // size[1].
             d["gear"][0]["size"] = Json::array({0.1, 0, 0.1});
         },
         "f.json: gear[0].size[1]: must be above 0"},
        {"gear on no bone", [](Json& d) { d["gear"][0]["bone"] = "Tail"; },
         "f.json: gear[0].bone: missing or not a bone of the skeleton"},
        {"a mirror that is not true or false", [](Json& d) { d["gear"][2]["mirror"] = "yes"; },
         "f.json: gear[2].mirror: not true or false"},
        {"a colour that is not one", [](Json& d) { d["gear"][0]["color"] = "#12345"; },
         "f.json: gear[0].color: not a colour \"#RRGGBB\""},
        {"a chain folded onto itself",
         [](Json& d) { d["chains"][0]["points"][1] = d["chains"][0]["points"][0]; },
         "f.json: chains[0].points[1]: less than 1 cm from the point before it"},
        {"too many chain bones",
         [](Json& d) {
             // The Recruit's own chains count towards the limit too, so these five points bring
             // the total to 7, one over the allowed 6.
             d["chains"].push_back({{"name", "Tassel"},
                                    {"parent", "Hips"},
                                    {"points",
                                     {{0, 0, -0.1},
                                      {0, -0.1, -0.15},
                                      {0, -0.2, -0.15},
                                      {0, -0.3, -0.15},
                                      {0, -0.4, -0.15}}}});
         },
         "f.json: chains: the chains must add 2 to 6 bones (7)"},
    };
    for (const Case& c : cases) {
        Json doc = Recruit();
        c.change(doc);
        // The parser sees only a document, so the file name at the head of each message is the one
        // passed in here.
        sd::Result<sd::bake::BodyRecipe> r = sd::bake::ParseBodyRecipe(doc, "f.json");
        // Fatal, because the next line reads the error, which is there only when parsing failed.
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.line) << c.what;
    }
}

TEST(BodyRecipeTest, ShapesFarOutFailTheBuildInsteadOfFillingTheMemory) {
    Json doc = Recruit();
    // The parser accepts this centre; it is the builder that has to refuse it. With cells of 1.5
    // cm, a grid reaching 90 m along x and z would have 6000 by 6000 cells, 36 million in a single
    // layer.
    doc["gear"][0]["centre"] = Json::array({90, 0, 90});
    sd::Result<sd::bake::BodyRecipe> r = sd::bake::ParseBodyRecipe(doc, "f.json");
    ASSERT_TRUE(r.ok()) << r.error();
    sd::Result<sd::bake::BodyModel> body = sd::bake::BuildBody(*r);
    ASSERT_FALSE(body.ok());
    EXPECT_NE(body.error().find("grid corners"), std::string::npos) << body.error();
}

}  // namespace

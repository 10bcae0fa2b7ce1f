/*
 * Gathers fault lines about a tree of JSON content without changing anything on disk. One Linter
 * does the work: it first lists the files that baking will produce, then walks each JSON file for
 * asset references and divisor values, and then runs the checks that need several documents at
 * once. All of them fetch documents through Load, whose cache lets a file be parsed, and its
 * reading faults reported, a single time. The list of predicted outputs has to be filled before
 * the walk, because Resolves consults it for each reference.
 */
#include "Lint.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "AnimStage.h"
#include "BodiesStage.h"
#include "BodyBuilder.h"
#include "LevelsStage.h"
#include "Stage.h"
#include "ui/PicturesStage.h"

namespace sd::bake {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Besides the parser, this bounds the recursive walk in CheckFile, which goes one call deeper for
// each level of a document.
constexpr int kMaxDepth = 128;
// 16 * 1024 * 1024 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxFile = 16u << 20;

// The deepest nesting of a JSON text, counted before parsing so a hostile file cannot run the
// parser's recursion out of stack.
int Depth(const std::string& text) {
    // Brackets inside strings are not counted, so [{"a":"]"}] gives 2. Unbalanced text may take
    // the count below zero, which does no harm: only the maximum is returned, and the parser
    // rejects such text afterwards.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The length test must come first: the sizes are unsigned, and a shorter s would wrap the
    // subtraction round to a huge offset.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsAssetPath(const std::string& s) {
    static const std::array<const char*, 10> kinds = {".json", ".png", ".wav", ".ogg", ".glb",
                                                      ".gltf", ".obj", ".mkv", ".ttf", ".mp4"};
    // A bare file name without a folder is not taken for a reference, and neither is a URL. The
    // endings compare case-sensitively, so "ui/a.PNG" is passed over too.
    if (s.find('/') == std::string::npos || s.find("://") != std::string::npos)
        return false;
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return EndsWith(s, k); });
}

// Meant for a single Run per object, since neither the faults nor the cached documents are ever
// cleared.
class Linter {
public:
    Linter(fs::path content, fs::path baked)
        : content_(std::move(content)), baked_(std::move(baked)) {}

    std::vector<std::string> Run() {
        // Must come before the loop over CheckFile, or references to files not baked yet would be
        // reported as missing.
        PredictOutputs();
        std::vector<fs::path> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(content_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // Entries directly in the content folder have depth 0. A folder at depth 17 is still
            // visited as an entry but not entered, which bounds the walk through very deep trees.
            if (it.depth() > 16)
                it.disable_recursion_pending();
            if (it->is_regular_file(ec) && it->path().extension() == ".json")
                files.push_back(it->path());
        }
        // Directory iteration has no defined order; sorting keeps the report the same from run to
        // run.
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) CheckFile(f);
        CheckCatalogues();
        CheckBodies();
        CheckClips();
        CheckLevels();
        return faults_;
    }

private:
    void Fault(const fs::path& file, const std::string& where, const std::string& what) {
        faults_.push_back(file.string() + ": " + (where.empty() ? "" : where + ": ") + what);
    }

    // A file's document, parsed once; null after its fault line.
    const Json* Load(const fs::path& file) {
        auto it = docs_.find(file);
        // A discarded document is the mark of an earlier failure. Later callers get null from here
        // without a second fault line for the same file.
        if (it != docs_.end())
            return it->second.is_discarded() ? nullptr : &it->second;
        Json doc = Json(nlohmann::json::value_t::discarded);
        std::error_code ec;
        // The size is asked for before reading, so an oversized file never gets loaded into
        // memory. A missing file also fails here, so callers for whom absence is fine must test
        // for it before calling Load.
        const auto size = fs::file_size(file, ec);
        if (ec) {
            Fault(file, "", "cannot be read");
        } else if (size > kMaxFile) {
            Fault(file, "", "larger than 16 MB");
        } else if (Result<std::string> text = ReadFile(file); !text) {
            Fault(file, "", "cannot be read");
        } else if (Depth(*text) > kMaxDepth) {
            Fault(file, "", "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        } else {
            // With exceptions turned off, a syntax error comes back as a discarded value, the same
            // mark the cache uses for the other failures.
            doc = Json::parse(*text, nullptr, false);
            if (doc.is_discarded())
                Fault(file, "", "not valid JSON");
        }
        auto [placed, _] = docs_.emplace(file, std::move(doc));
        return placed->second.is_discarded() ? nullptr : &placed->second;
    }

    // The files the stages of this tree will make, so a reference to one that is not baked
    // yet still resolves.
    void PredictOutputs() {
        // Outputs are named by the recipe's file stem: guard.json predicts models/bodies/guard.glb
        // and templates/bodies/guard.json.
        for (const fs::path& recipe : BodyRecipeFiles(content_)) {
            predicted_.insert("models/bodies/" + recipe.stem().string() + ".glb");
            predicted_.insert("templates/bodies/" + recipe.stem().string() + ".json");
        }
        const fs::path keys = content_ / "anim" / "keys";
        std::error_code ec;
        // A missing keys folder sets the error code, so the loop body never runs and no clips are
        // predicted.
        for (auto it = fs::recursive_directory_iterator(keys, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() != ".json")
                continue;
            // The subfolder is kept: keys/sword/slash.json becomes
            // anim/clips/sword/slash.anim.json. generic_string writes forward slashes on every
            // platform, as the references in the content do.
            fs::path rel = fs::relative(it->path(), keys);
            rel.replace_extension();
            predicted_.insert("anim/clips/" + rel.generic_string() + ".anim.json");
        }
        predicted_.insert("ui/screens/coins.png");
        predicted_.insert("ui/screens/coins.json");
        for (const NamedPicture& picture : DrawScreenPictures()) {
            predicted_.insert(picture.name + ".png");
            predicted_.insert(picture.name + ".json");
        }
        for (const ItemPictureKind& kind : kItemPictureKinds) {
            const int count = CatalogueSize(kind.file, kind.list);
            // An unreadable catalogue gives a count of -1, and the loop then predicts nothing for
            // that kind.
            for (int id = 0; id < count; ++id) {
                const std::string name = ItemPictureName(kind.kind, static_cast<std::size_t>(id));
                predicted_.insert(name + ".png");
                predicted_.insert(name + ".json");
            }
        }
    }

    bool Resolves(const std::string& path) {
        // Predicted names are compared as exact text, so they need the same spelling as the
        // reference. The disk lookups swallow their errors, which lets a baked folder that does
        // not exist yet count simply as not found.
        if (predicted_.count(path))
            return true;
        std::error_code ec;
        return fs::is_regular_file(content_ / path, ec) || fs::is_regular_file(baked_ / path, ec);
    }

    void CheckFile(const fs::path& file) {
        const Json* doc = Load(file);
        if (!doc)
            return;
        // Recipes and key poses name other recipes by key, not by path; their own reader
        // checks them.
        std::function<void(const Json&, const std::string&)> walk = [&](const Json& j,
                                                                        const std::string& at) {
            // The location grows on the way down: "fields", then "fields.RewardSteps", then
            // "fields.RewardSteps[3]". That text becomes the middle part of a fault line.
            if (j.is_object()) {
                for (auto& [key, value] : j.items()) {
                    const std::string here = at.empty() ? key : at + "." + key;
                    // Matched by key name at any depth of any file. A value of another type, such
                    // as the string "1", fails just as 0 does.
                    if ((key == "wallDownSpeed" || key == "fakeLoadTime" || key == "smoothTime") &&
                        !(value.is_number() && value.get<double>() > 0.0))
                        Fault(file, here, "must be a number above 0");
                    walk(value, here);
                }
            } else if (j.is_array()) {
                for (std::size_t i = 0; i < j.size(); ++i)
                    walk(j[i], at + "[" + std::to_string(i) + "]");
            } else if (j.is_string()) {
                const std::string s = j.get<std::string>();
                if (!IsAssetPath(s))
                    return;
                // front() needs a non-empty string, which IsAssetPath ensures by requiring a
                // slash. Two dots are refused anywhere in the text, even inside a file name, and a
                // refused path is not looked up on disk.
                if (s.front() == '/' || s.find("..") != std::string::npos)
                    Fault(file, at, "\"" + s + "\" leaves the asset folders");
                else if (!Resolves(s))
                    Fault(file, at, "\"" + s + "\" is missing");
            }
        };
        walk(*doc, "");
    }

    // The length of a catalogue's item list; -1 when it cannot be read.
    int CatalogueSize(const char* file, const char* list) {
        const Json* doc = Load(content_ / "catalogue" / file);
        // Each level is tested before it is indexed, because operator[] on a const document must
        // not be given a missing key.
        if (!doc || !doc->contains("fields") || !(*doc)["fields"].contains(list) ||
            !(*doc)["fields"][list].is_array())
            return -1;
        return static_cast<int>((*doc)["fields"][list].size());
    }

    // The level rows, as the levels stage would bake them.
    void CheckLevels() {
        const fs::path file = content_ / "levels.json";
        std::error_code ec;
        // A tree without levels.json is valid, so this returns before Load would report the file
        // as unreadable.
        if (!fs::exists(file, ec))
            return;
        const Json* doc = Load(file);
        if (!doc)
            return;
        LevelLimits limits;
        // Turns the -1 of an unreadable catalogue into a limit of zero weapons.
        limits.weapons = std::max(0, CatalogueSize("Weapons.json", "WeaponsData"));
        // The levels code takes ordered_json while the cache holds plain json, so the document is
        // converted by writing it out and parsing it again. If the scene cannot be loaded,
        // limits.templates keeps its default.
        if (const Json* main = Load(content_ / "scenes" / "MainScene.json"))
            limits.templates = BotTemplateCount(nlohmann::ordered_json::parse(main->dump()));
        for (const std::string& line :
             LintLevels(nlohmann::ordered_json::parse(doc->dump()), limits))
            Fault(file, "", line);
    }

    void CheckCatalogues() {
        const fs::path weaponsFile = content_ / "catalogue" / "Weapons.json";
        if (const Json* weapons = Load(weaponsFile); weapons && weapons->contains("fields") &&
                                                     (*weapons)["fields"].contains("WeaponsData")) {
            const Json& list = (*weapons)["fields"]["WeaponsData"];
            for (std::size_t i = 0; list.is_array() && i < list.size(); ++i)
                if (!list[i].is_object() || !list[i].contains("animOvveride"))
                    Fault(weaponsFile, "fields.WeaponsData[" + std::to_string(i) + "].animOvveride",
                          "missing: the weapon would keep the animation set of the one before");
        }
        const fs::path rewardsFile = content_ / "catalogue" / "Rewards.json";
        const Json* rewards = Load(rewardsFile);
        if (!rewards || !rewards->contains("fields") ||
            !(*rewards)["fields"].contains("RewardSteps"))
            return;
        const int colours = CatalogueSize("Colors.json", "ColorsData");
        const int bodies = CatalogueSize("Bodies.json", "BodiesData");
        const Json& steps = (*rewards)["fields"]["RewardSteps"];
        for (std::size_t i = 0; steps.is_array() && i < steps.size(); ++i) {
            const std::string at = "fields.RewardSteps[" + std::to_string(i) + "]";
            const Json& s = steps[i];
            if (!s.is_object())
                continue;
            // The type may be written as a name or as its number: 0 weapon, 1 colour, 2 body. An
            // absent type becomes null, matches none of them and is reported below.
            const Json type = s.value("ItemType", Json());
            const bool weapon = type == "Weapon" || type == 0;
            const bool colour = type == "Color" || type == 1;
            const bool body = type == "Body" || type == 2;
            if (weapon) {
                Fault(rewardsFile, at + ".ItemType", "a reward step never gives a weapon");
                continue;
            }
            if (!colour && !body) {
                Fault(rewardsFile, at + ".ItemType", "not Color or Body");
                continue;
            }
            const int size = colour ? colours : bodies;
            const Json id = s.value("ItemID", Json());
            // With 6 colours, ids 0 to 5 pass and 6 fails. A size of -1 means the catalogue could
            // not be read, so the upper bound is skipped. The integer test comes first because get
            // would throw on a null or a string.
            if (!id.is_number_integer() || id.get<long long>() < 0 ||
                (size >= 0 && id.get<long long>() >= size))
                Fault(rewardsFile, at + ".ItemID",
                      id.dump() + " is outside the " + std::to_string(size) +
                          (colour ? " colours" : " bodies"));
        }
    }

    void CheckBodies() {
        std::set<std::string> recipes;
        for (const fs::path& file : BodyRecipeFiles(content_)) {
            // Recorded before the recipe is parsed, so a broken recipe gets its own fault and is
            // not also reported as missing for the catalogue entry that names it.
            recipes.insert(file.stem().string());
            const Json* doc = Load(file);
            if (!doc)
                continue;
            Result<BodyRecipe> recipe = ParseBodyRecipe(*doc, file.string());
            if (!recipe) {
                faults_.push_back(recipe.error());
                continue;
            }
            // The catalogue check below and PredictOutputs both go by the file stem, so the name
            // inside the recipe has to agree with it.
            if (recipe->name != file.stem().string()) {
                Fault(file, "name", "\"" + recipe->name + "\" is not the file's name");
                continue;
            }
            // Built only to find out whether it can be; the model is thrown away. BuildBody is not
            // given the path, so Fault adds it here.
            if (Result<BodyModel> body = BuildBody(*recipe); !body)
                Fault(file, "", body.error());
        }
        const fs::path catalogue = content_ / "catalogue" / "Bodies.json";
        const Json* doc = Load(catalogue);
        if (!doc || !doc->contains("fields") || !(*doc)["fields"].contains("BodiesData"))
            return;
        const Json& list = (*doc)["fields"]["BodiesData"];
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
            const std::string name =
                list[i].is_object() && list[i].contains("Name") && list[i]["Name"].is_string()
                    ? list[i]["Name"].get<std::string>()
                    : "";
            if (!recipes.count(name))
                Fault(catalogue, "fields.BodiesData[" + std::to_string(i) + "].Name",
                      "no body recipe content/bodies/" + name + ".json");
        }
    }

    void CheckClips() {
        const fs::path posesFile = content_ / "anim" / "poses.json";
        const fs::path keys = content_ / "anim" / "keys";
        std::error_code ec;
        if (!fs::exists(keys, ec))
            return;
        const Json* posesDoc = Load(posesFile);
        // Each clip recipe is parsed against the pose library, so without one the clips cannot be
        // checked and only the pose file's own fault is reported.
        if (!posesDoc)
            return;
        Result<PoseLibrary> poses = ParsePoses(*posesDoc, posesFile.string());
        if (!poses) {
            faults_.push_back(poses.error());
            return;
        }
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(keys, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".json")
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        // Hands the clip parser other recipes by key, where "sword/slash" means
        // keys/sword/slash.json. Testing for the file first makes an unknown key return null
        // instead of adding a fault from Load.
        auto load = [&](const std::string& key) -> const Json* {
            const fs::path f = keys / (key + ".json");
            std::error_code e;
            return fs::is_regular_file(f, e) ? Load(f) : nullptr;
        };
        for (const fs::path& f : files) {
            const Json* doc = Load(f);
            if (!doc)
                continue;
            if (Result<ClipRecipe> r = ParseClipRecipe(*doc, f.string(), *poses, load); !r)
                faults_.push_back(r.error());
        }
    }

    fs::path content_, baked_;
    std::set<std::string> predicted_;
    // Load hands out pointers into this map. They stay valid while further documents are added,
    // because std::map never moves its elements.
    std::map<fs::path, Json> docs_;
    std::vector<std::string> faults_;
};

}  // namespace

std::vector<std::string> LintContent(const fs::path& content, const fs::path& baked) {
    return Linter(content, baked).Run();
}

}  // namespace sd::bake

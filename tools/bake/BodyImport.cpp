/*
 * Takes a skinned model made elsewhere, checks it against a map that says which of its joints
 * stand for the body bones, and adds it to the content as a new body. BodyCommand is the way in:
 * it reads the arguments, runs CheckBody, prints the report and warnings, and goes on to
 * ImportBody for "import-body" alone. ImportBody parses the map again but never looks inside the
 * model, so CheckBody has to pass first. It edits both catalogues in memory, then writes the
 * model, the map, Bodies.json and Rewards.json in that order. Failures travel up as Result texts,
 * and BodyCommand prints them and returns 2.
 */
#include "BodyImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <unordered_map>

#include "BodyBuilder.h"
#include "Stage.h"
#include "platform/model/FlatMesh.h"
#include "platform/model/ModelReader.h"

namespace sd::bake {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Body bones a model may leave out: the shoulders fold into the chest, the toes into the feet.
bool Optional(const std::string& bone) {
    return bone == "Shoulder_L" || bone == "Shoulder_R" || bone == "Toes_L" || bone == "Toes_R";
}

// The array holds C strings, but each comparison is with a std::string, so names match by their
// text, case included, and not by pointer.
bool IsBodyBone(const std::string& bone) {
    return std::find(kCanonicalBones.begin(), kCanonicalBones.end(), bone) != kCanonicalBones.end();
}

// A body's name becomes file names and catalogue text: letters, digits and '_' only.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 32)
        return false;
    // The ranges are spelled out because std::isalnum follows the locale and is undefined for
    // negative chars. Each byte of a non-ASCII letter fails here, as do '/', '.' and spaces, so a
    // name cannot lead out of the folder it is joined to.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// std::to_chars writes a '.' whatever the locale and ends the text with no null, hence the string
// built from the pointer range. Number(1.8f, 2) gives "1.80".
std::string Number(float v, int decimals) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

// Exact comparison, with no tolerance: two vertices weld only when all three coordinates are
// equal. Corners that differ by a rounding error stay apart, and the edges between them count as
// open.
struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey&) const = default;
};
// Equal keys must hash alike. std::hash<float> gives 0.0 and -0.0 the same value, as == does, so
// the two zeros weld. Multiplying between the steps makes the order of the coordinates matter.
struct PositionHash {
    std::size_t operator()(const PositionKey& k) const {
        std::size_t h = std::hash<float>()(k.x);
        h = h * 1000003u ^ std::hash<float>()(k.y);
        return h * 1000003u ^ std::hash<float>()(k.z);
    }
};

// Edges used by one triangle only, counting vertices at the very same position as one (a
// model's seams split vertices by UV or normal without opening the surface).
std::size_t OpenEdges(const model::FlatMesh& mesh) {
    std::unordered_map<PositionKey, std::uint32_t, PositionHash> weld;
    std::vector<std::uint32_t> id(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        // weld.size() is read before the insertion, so new positions get the ids 0, 1, 2 and so
        // on, while a repeated position gets the id of its first vertex.
        id[i] =
            weld.try_emplace(PositionKey{p.x, p.y, p.z}, static_cast<std::uint32_t>(weld.size()))
                .first->second;
    }
    // One table serves all submeshes, so an edge where two materials meet is counted from both
    // sides and is not taken for a hole.
    std::unordered_map<std::uint64_t, int> uses;
    for (const auto& sm : mesh.submeshes)
        for (std::size_t t = 0; t + 2 < sm.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                std::uint32_t a = id[sm[t + e]], b = id[sm[t + (e + 1) % 3]];
                // Welding can bring two corners of a thin triangle to one id. Such an edge has no
                // length and would otherwise show up as open.
                if (a == b)
                    continue;
                // Neighbouring triangles usually run along their shared edge in opposite
                // directions. Putting the smaller id first gives both the same key: 7 to 3 and 3
                // to 7 both become 3 in the high half and 7 in the low half.
                if (a > b)
                    std::swap(a, b);
                ++uses[(std::uint64_t(a) << 32) | b];
            }
    // Two triangles forming a square give 4: the diagonal has two uses and the four sides one
    // each. An edge with three or more uses is not counted.
    return static_cast<std::size_t>(
        std::count_if(uses.begin(), uses.end(), [](const auto& u) { return u.second == 1; }));
}

// Writes a catalogue file the way they are authored: the fields on the first line, each entry
// of a list on a line of its own.
std::string CatalogueText(const OrderedJson& doc) {
    // The separators go in front of each item but the first, so no comma trails. OrderedJson keeps
    // keys in the order they were read, which is what lets a rewritten catalogue keep its field
    // order.
    std::string text = "{";
    bool first = true;
    for (const auto& [key, value] : doc.items()) {
        if (!first)
            text += ", ";
        first = false;
        text += Json(key).dump() + ": ";
        // Only the lists directly inside "fields" are spread over lines; other values are dumped
        // compactly in place.
        if (key != "fields" || !value.is_object()) {
            text += value.dump();
            continue;
        }
        text += "{";
        bool firstField = true;
        for (const auto& [field, list] : value.items()) {
            if (!firstField)
                text += ", ";
            firstField = false;
            text += Json(field).dump() + ": ";
            if (!list.is_array()) {
                text += list.dump();
                continue;
            }
            // A list "L" of {"x":1} and {"x":2} becomes a line ending in "L": [, then the indented
            // lines {"x": 1}, and {"x": 2}, then the closing bracket. An empty list still puts its
            // closing bracket on a new line.
            text += "[\n";
            for (std::size_t i = 0; i < list.size(); ++i) {
                text += "    {";
                bool firstEntry = true;
                for (const auto& [k, v] : list[i].items()) {
                    if (!firstEntry)
                        text += ", ";
                    firstEntry = false;
                    text += Json(k).dump() + ": " + v.dump();
                }
                text += i + 1 < list.size() ? "},\n" : "}\n";
            }
            text += "]";
        }
        text += "}";
    }
    return text + "}\n";
}

}  // namespace

// Stops at the first fault and names the field path in the message. Since `doc` is const, where
// nlohmann's operator[] is undefined for a missing key, each field is asked for with contains
// before it is read. Unknown top-level keys are passed over.
Result<BodyMap> ParseBodyMap(const Json& doc, const std::string& file) {
    auto fault = [&](const std::string& path, const std::string& what) {
        return Fail(file + ": " + path + ": " + what);
    };
    if (!doc.is_object())
        return Fail(file + ": not an object");
    BodyMap map;
    if (!doc.contains("name") || !doc["name"].is_string())
        return fault("name", "missing or not a string");
    map.name = doc["name"].get<std::string>();
    if (!PlainName(map.name))
        return fault("name", "\"" + map.name + "\" is not 1 to 32 letters, digits or '_'");
    if (doc.contains("height")) {
        if (!doc["height"].is_number())
            return fault("height", "not a number");
        map.height = doc["height"].get<float>();
        // A NaN would slip through both comparisons, so isfinite is tested as well. When "height"
        // is left out, the default in BodyMap stays.
        if (!std::isfinite(map.height) || map.height < 0.5f || map.height > 3.0f)
            return fault("height", "outside 0.5 to 3 m");
    }
    if (!doc.contains("bones") || !doc["bones"].is_object())
        return fault("bones", "missing or not an object");
    // Shared by the bones and the chains, so one joint can serve only one place in the whole map.
    // CheckBody's count of folded joints depends on that.
    std::map<std::string, std::string> jointUse;  // model joint -> where the map uses it
    for (const auto& [bone, joint] : doc["bones"].items()) {
        if (!IsBodyBone(bone))
            return fault("bones." + bone, "not a body bone");
        if (!joint.is_string() || joint.get<std::string>().empty())
            return fault("bones." + bone, "not a joint name");
        const std::string name = joint.get<std::string>();
        // emplace leaves an existing entry alone, so `it` still holds the first use. With both
        // upper arms mapped to "arm", the fault is at bones.UpperArm_R and mentions
        // bones.UpperArm_L, because Json walks its keys in sorted order.
        if (auto [it, fresh] = jointUse.emplace(name, "bones." + bone); !fresh)
            return fault("bones." + bone, "\"" + name + "\" is mapped twice (" + it->second + ")");
        map.bones[bone] = name;
    }
    // Runs after the loop, once all given bones are known. Code that gets a parsed map may look up
    // a required bone with at() and no test, as CheckBody does for the arms.
    for (const char* bone : kCanonicalBones)
        if (!Optional(bone) && !map.bones.count(bone))
            return fault(std::string("bones.") + bone, "not mapped");
    if (doc.contains("chains")) {
        if (!doc["chains"].is_array())
            return fault("chains", "not a list");
        for (std::size_t c = 0; c < doc["chains"].size(); ++c) {
            const Json& chain = doc["chains"][c];
            const std::string at = "chains[" + std::to_string(c) + "]";
            if (!chain.is_object() || !chain.contains("name") || !chain["name"].is_string() ||
                !PlainName(chain["name"].get<std::string>()))
                return fault(at + ".name", "missing or not a plain name");
            if (!chain.contains("bones") || !chain["bones"].is_array() || chain["bones"].empty())
                return fault(at + ".bones", "missing or empty");
            ImportChain ic{chain["name"].get<std::string>(), {}};
            for (std::size_t j = 0; j < chain["bones"].size(); ++j) {
                const Json& joint = chain["bones"][j];
                const std::string jat = at + ".bones[" + std::to_string(j) + "]";
                if (!joint.is_string() || joint.get<std::string>().empty())
                    return fault(jat, "not a joint name");
                const std::string name = joint.get<std::string>();
                if (auto [it, fresh] = jointUse.emplace(name, jat); !fresh)
                    return fault(jat, "\"" + name + "\" is mapped twice (" + it->second + ")");
                ic.joints.push_back(name);
            }
            map.chains.push_back(std::move(ic));
        }
    }
    return map;
}

// Reads only and writes nothing. Faults in the map are reported before the model is opened, and
// the steps below build on one another: the joint names must be proved present before the counts
// and the arm angles use them.
Result<BodyCheck> CheckBody(const fs::path& modelFile, const fs::path& mapFile) {
    Result<Json> mapDoc = ReadJsonFile(mapFile);
    if (!mapDoc)
        return Fail(mapDoc.error());
    Result<BodyMap> map = ParseBodyMap(*mapDoc, mapFile.string());
    if (!map)
        return Fail(map.error());
    const std::string at = modelFile.string() + ": ";
    Result<model::ModelData> model = model::ReadModel(modelFile.string());
    if (!model)
        return Fail(at + model.error());
    if (model->skins.empty())
        return Fail(at + "no skin: the model has no joints to follow");
    Result<model::FlatMesh> flat = model::Flatten(*model);
    if (!flat)
        return Fail(at + flat.error());
    const model::FlatMesh& mesh = *flat;
    // The loop over the weights below indexes by vertex and speaks for the whole mesh, which holds
    // only if there is one entry per position.
    if (mesh.boneWeights.size() != mesh.positions.size())
        return Fail(at + "no skin: the mesh carries no weights");

    BodyCheck check;
    check.vertices = mesh.positions.size();
    for (const auto& sm : mesh.submeshes) check.triangles += sm.size() / 3;
    if (check.triangles > kMaxImportTriangles)
        return Fail(at + std::to_string(check.triangles) + " triangles, more than " +
                    std::to_string(kMaxImportTriangles));
    for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v) {
        const auto& w = mesh.boneWeights[v].weight;
        // Written as a negated "greater than" so that a NaN sum is refused along with zero and
        // negative ones.
        if (!(w[0] + w[1] + w[2] + w[3] > 0.0f))
            return Fail(at + "vertex " + std::to_string(v) + " is weighted to no joint");
    }

    // If two joints of the skin share a name, emplace keeps the lower index, and the map then
    // refers to that one.
    std::map<std::string, int> joints;  // skin joint name -> bone index
    for (std::size_t b = 0; b < mesh.boneNames.size(); ++b)
        joints.emplace(mesh.boneNames[b], static_cast<int>(b));
    for (const auto& [bone, joint] : map->bones)
        if (!joints.count(joint))
            return Fail(mapFile.string() + ": bones." + bone + ": no joint \"" + joint +
                        "\" in the model's skin");
    for (std::size_t c = 0; c < map->chains.size(); ++c)
        for (const std::string& joint : map->chains[c].joints)
            if (!joints.count(joint))
                return Fail(mapFile.string() + ": chains[" + std::to_string(c) + "]: no joint \"" +
                            joint + "\" in the model's skin");
    check.mapped = map->bones.size();
    std::size_t inChains = 0;
    for (const ImportChain& c : map->chains) inChains += c.joints.size();
    // Cannot wrap below zero: the map uses each joint name once, and the loops above found every
    // one of them in the skin. A skin of 65 joints with 21 mapped and 6 in chains leaves 38
    // folded.
    check.folded = mesh.boneNames.size() - check.mapped - inChains;

    // The height is measured on the posed vertices, not on the raw positions, which may lie in
    // another space or size than the skeleton puts them in.
    const std::vector<Vec3> posed = model::PosedPositions(mesh);
    float low = INFINITY, high = -INFINITY;
    for (const Vec3& p : posed) {
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    check.modelHeight = high - low;
    // With no vertices the difference is minus infinity, which fails here too, so the division
    // below has a positive, finite divisor.
    if (!(check.modelHeight > 0.0f) || !std::isfinite(check.modelHeight))
        return Fail(at + "the model has no height");
    // A model 180 units tall with a map height of 1.8 gets the scale 0.01.
    check.scale = map->height / check.modelHeight;

    // The rest pose: how far the upper arms hang below the horizontal (0 in a T-pose).
    float drop = 0.0f;
    int arms = 0;
    for (const char* side : {"_L", "_R"}) {
        // The index lookups on `joints` cannot insert anything, as every mapped name was found in
        // it above. The same index serves boneNames and boneWorld.
        const int upper = joints[map->bones.at(std::string("UpperArm") + side)];
        const int lower = joints[map->bones.at(std::string("LowerArm") + side)];
        // Column 3 of a bone's matrix is its position, so `d` runs from shoulder joint to elbow
        // joint. Its horizontal length is taken over X and Z, which makes the angle independent of
        // the way the model faces. For d = (0.2, -0.2, 0) the drop is 45 degrees; a raised arm
        // gives a negative one.
        const Vec3 d = Vec3(mesh.boneWorld[lower][3]) - Vec3(mesh.boneWorld[upper][3]);
        const float across = std::sqrt(d.x * d.x + d.z * d.z);
        // Two joints at the same spot have no direction, so that arm is left out of the mean
        // instead of pulling it towards 0.
        if (across + std::abs(d.y) > 0.0f) {
            drop += glm::degrees(std::atan2(-d.y, across));
            ++arms;
        }
    }
    check.armDropDegrees = arms ? drop / static_cast<float>(arms) : 0.0f;
    check.openEdges = OpenEdges(mesh);
    return check;
}

// `map` must be the one `check` was made with, since names and target height come from it and the
// counts from the check. The line on weights can say "every one" because CheckBody fails at the
// first unweighted vertex.
std::vector<std::string> ReportLines(const BodyCheck& check, const BodyMap& map) {
    std::vector<std::string> lines;
    lines.push_back("body: " + map.name + ": " + std::to_string(check.mapped) + " of " +
                    std::to_string(kCanonicalBones.size()) + " bones mapped, " +
                    std::to_string(map.chains.size()) + " chains, " + std::to_string(check.folded) +
                    " joints fold into mapped ones");
    lines.push_back("body: weights: every one of " + std::to_string(check.vertices) +
                    " vertices weighted; " + std::to_string(check.triangles) + " triangles");
    lines.push_back("body: open edges: " + std::to_string(check.openEdges));
    lines.push_back("body: height: " + Number(check.modelHeight, 3) + " model units, scaled by " +
                    Number(check.scale, 4) + " to " + Number(map.height, 2) + " m");
    // The sign only picks "below" or "above". The limit is tested on the unrounded angle, so 14.6
    // is printed as 15 degrees and still called a T-pose.
    const float drop = check.armDropDegrees;
    lines.push_back("body: rest pose: arms " + Number(std::abs(drop), 0) + " degrees " +
                    (drop >= 0.0f ? "below" : "above") + " the horizontal (" +
                    (std::abs(drop) < 15.0f ? "T-pose" : "turned to the T-pose on import") + ")");
    return lines;
}

// Open edges do not stop an import: BodyCommand prints these lines to the error stream and carries
// on.
std::vector<std::string> Warnings(const BodyCheck& check, const std::string& model) {
    std::vector<std::string> lines;
    if (check.openEdges > 0)
        lines.push_back(model + ": " + std::to_string(check.openEdges) +
                        " open edges: the mesh is not closed, so cuts through it show holes");
    return lines;
}

Result<std::string> ImportBody(const fs::path& modelFile, const fs::path& mapFile,
                               const fs::path& content) {
    Result<Json> mapDoc = ReadJsonFile(mapFile);
    if (!mapDoc)
        return Fail(mapDoc.error());
    Result<BodyMap> map = ParseBodyMap(*mapDoc, mapFile.string());
    if (!map)
        return Fail(map.error());
    const fs::path bodiesFile = content / "catalogue" / "Bodies.json";
    const fs::path rewardsFile = content / "catalogue" / "Rewards.json";
    // Everything is read and made before the first byte is written.
    auto readCatalogue = [](const fs::path& file) -> Result<OrderedJson> {
        Result<std::string> text = ReadFile(file);
        if (!text)
            return Fail(text.error());
        // Parsing with exceptions turned off yields a discarded value on bad JSON, which the next
        // test turns into an ordinary failure.
        OrderedJson doc = OrderedJson::parse(*text, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("fields") ||
            !doc["fields"].is_object())
            return Fail(file.string() + ": not a catalogue file");
        return doc;
    };
    Result<OrderedJson> bodies = readCatalogue(bodiesFile);
    if (!bodies)
        return Fail(bodies.error());
    Result<OrderedJson> rewards = readCatalogue(rewardsFile);
    if (!rewards)
        return Fail(rewards.error());
    // `list` and `steps` are references into the two documents, so the edits below end up in the
    // text written at the end. On a missing key operator[] inserts a null, which the is_array test
    // then refuses.
    OrderedJson& list = (*bodies)["fields"]["BodiesData"];
    if (!list.is_array())
        return Fail(bodiesFile.string() + ": fields.BodiesData: not a list");
    OrderedJson& steps = (*rewards)["fields"]["RewardSteps"];
    if (!steps.is_array())
        return Fail(rewardsFile.string() + ": fields.RewardSteps: not a list");
    // value() throws on anything but an object, so the type is tested first.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].is_object() && list[i].value("Name", std::string()) == map->name)
            return Fail(mapFile.string() + ": name: \"" + map->name + "\" is body " +
                        std::to_string(i) + " already");
    const fs::path user = content / "bodies" / "user";
    const fs::path modelOut = user / (map->name + ".glb");
    const fs::path mapOut = user / (map->name + ".json");
    std::error_code ec;
    // Refusing a name whose files exist also guards the clean-up further down: whatever it removes
    // was put there by this call.
    if (fs::exists(modelOut, ec) || fs::exists(mapOut, ec))
        return Fail(modelOut.string() + ": already there");
    if (fs::exists(content / "bodies" / (map->name + ".json"), ec))
        return Fail(mapFile.string() + ": name: \"" + map->name + "\" is a built-in body");

    // A body's id is its place in the list: with 7 bodies listed, the new one is 7. It therefore
    // has to go at the end, as inserting it earlier would shift the ids that existing rewards
    // refer to.
    const int id = static_cast<int>(list.size());
    OrderedJson entry;
    entry["Name"] = map->name;
    entry["PlayerPrefab"] = "templates/players/Player_" + map->name + ".json";
    entry["Sprite"] = "ui/items/body_" + std::to_string(id) + ".json";
    list.push_back(entry);
    OrderedJson step;
    step["ItemType"] = "Body";
    step["ItemID"] = id;
    step["RewardPercent"] = 100;
    // Put in front of the other steps, so the new body is the first reward.
    steps.insert(steps.begin(), step);

    fs::create_directories(user, ec);
    if (ec)
        return Fail(user.string() + ": cannot be made: " + ec.message());
    auto writeText = [](const fs::path& file, const std::string& text) -> Result<> {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // Written in binary mode, which keeps model bytes and line ends as they are. The stream is
        // tested after close() because buffered data may reach the disk only then, and a full disk
        // would otherwise go unnoticed.
        out << text;
        out.close();
        if (!out)
            return Fail(file.string() + ": cannot be written");
        return Ok();
    };
    // Both sources are in memory before either copy is started, so an unreadable one leaves at
    // most an empty folder behind.
    Result<std::string> modelBytes = ReadFile(modelFile);
    Result<std::string> mapBytes = ReadFile(mapFile);
    if (!modelBytes)
        return Fail(modelBytes.error());
    if (!mapBytes)
        return Fail(mapBytes.error());
    for (const auto& [file, text] :
         {std::pair<fs::path, const std::string*>{modelOut, &*modelBytes}, {mapOut, &*mapBytes}}) {
        if (Result<> w = writeText(file, *text); !w) {
            fs::remove(modelOut, ec);
            fs::remove(mapOut, ec);
            return Fail(w.error());
        }
    }
    // The catalogue files last, the rewards first: a body that is listed but never rewarded is
    // harmless, a reward naming a body that is not listed is not.
    const std::string oldBodies = *ReadFile(bodiesFile);
    // Bodies.json is written before Rewards.json, so a stop between the two leaves a listed body
    // without a reward and not a reward without its body.
    if (Result<> w = writeText(bodiesFile, CatalogueText(*bodies)); !w) {
        fs::remove(modelOut, ec);
        fs::remove(mapOut, ec);
        return Fail(w.error());
    }
    // Bodies.json names the new body by now, so on failure its earlier text is put back before the
    // model and map it points to are removed.
    if (Result<> w = writeText(rewardsFile, CatalogueText(*rewards)); !w) {
        (void)writeText(bodiesFile, oldBodies);
        fs::remove(modelOut, ec);
        fs::remove(mapOut, ec);
        return Fail(w.error());
    }
    return "body " + std::to_string(id) + " \"" + map->name + "\", first of the rewards";
}

// Returns 0 on success, warnings included, and 2 on any failure. The report goes to `out`,
// warnings and errors to `err`.
int BodyCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const std::string usage = "usage: saberduel-bake " +
                              (args.empty() ? std::string("check-body") : args[0]) +
                              " MODEL.glb --map MAP.json" +
                              (args.size() && args[0] == "import-body" ? " [--content DIR]" : "");
    if (args.empty() || (args[0] != "check-body" && args[0] != "import-body")) {
        std::fprintf(err, "bake: error: %s\n", usage.c_str());
        return 2;
    }
    const bool import = args[0] == "import-body";
    std::string model, map, content = "content";
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Options and the model may come in any order, and a repeated option takes its last value.
        // An option at the very end has no value and falls through to the error, as do a second
        // model and "--content" given to check-body.
        if ((args[i] == "--map" || (import && args[i] == "--content")) && i + 1 < args.size()) {
            (args[i] == "--map" ? map : content) = args[i + 1];
            ++i;
        } else if (model.empty() && !args[i].starts_with("--")) {
            model = args[i];
        } else {
            std::fprintf(err, "bake: error: %s: not understood; %s\n", args[i].c_str(),
                         usage.c_str());
            return 2;
        }
    }
    if (model.empty() || map.empty()) {
        std::fprintf(err, "bake: error: %s\n", usage.c_str());
        return 2;
    }
    // Runs for both commands, so an import never begins with a model or map that failed the check.
    Result<BodyCheck> check = CheckBody(model, map);
    if (!check) {
        std::fprintf(err, "bake: error: %s\n", check.error().c_str());
        return 2;
    }
    // CheckBody read the map already; it parses.
    const BodyMap parsed = *ParseBodyMap(*ReadJsonFile(map), map);
    for (const std::string& line : ReportLines(*check, parsed))
        std::fprintf(out, "%s\n", line.c_str());
    for (const std::string& line : Warnings(*check, model))
        std::fprintf(err, "bake: warning: %s\n", line.c_str());
    if (!import)
        return 0;
    Result<std::string> done = ImportBody(model, map, content);
    if (!done) {
        std::fprintf(err, "bake: error: %s\n", done.error().c_str());
        return 2;
    }
    std::fprintf(out, "bake: imported %s\n", done->c_str());
    return 0;
}

}  // namespace sd::bake

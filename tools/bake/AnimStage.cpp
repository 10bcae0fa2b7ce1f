/*
 * Bakes the animation clips: it reads a library of named poses and a folder of key recipes and
 * writes one sampled rotation clip for each recipe. Run loads and parses all the JSON first, then
 * passes each recipe through ParseClipRecipe, which checks it and gives every key a full set of
 * bones, and through SampleClip, which turns the keys into quaternions at kClipRate. SampleClip
 * checks nothing itself and relies on what the parser ensures: a first key at 0, strictly rising
 * times and a value for each canonical bone. Errors travel back as Result texts with file and
 * field, and the first one ends the run.
 */
#include "AnimStage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

#include "BodyBuilder.h"

namespace sd::bake {
namespace {

using Json = nlohmann::json;

// The skeleton's hierarchy, worked out from bone names alone. An empty result means the root, and
// a name that matches nothing gets it too, so a new canonical bone needs a case here or its path
// will lack its parents.
std::string ParentOf(const std::string& bone) {
    // Moves the last two characters, the side mark, onto the parent's name: with a mark of "_L",
    // "Hand_L" gives "LowerArm_L". The size test keeps the substr start from wrapping below zero.
    auto side = [&](const char* part) {
        return bone.size() > 2 ? std::string(part) + bone.substr(bone.size() - 2) : std::string();
    };
    // rfind with position 0 can match at the start only, so this is a prefix test.
    auto is = [&](const char* prefix) { return bone.rfind(prefix, 0) == 0; };
    if (bone == "Hips")
        return "";
    if (bone == "Spine")
        return "Hips";
    if (bone == "Chest")
        return "Spine";
    if (bone == "Neck" || is("Shoulder"))
        return "Chest";
    if (bone == "Head")
        return "Neck";
    if (is("UpperArm"))
        return side("Shoulder");
    if (is("LowerArm"))
        return side("UpperArm");
    if (is("Hand"))
        return side("LowerArm");
    if (is("UpperLeg"))
        return "Hips";
    if (is("LowerLeg"))
        return side("UpperLeg");
    if (is("Foot"))
        return side("LowerLeg");
    if (is("Toes"))
        return side("Foot");
    return "";
}

bool Canonical(const std::string& bone) {
    return std::any_of(kCanonicalBones.begin(), kCanonicalBones.end(),
                       [&](const char* b) { return bone == b; });
}

// Reads {"Bone": [x, y, z], ...} into `out`; fails with the field's path.
Result<> ReadBones(const Json& j, const std::string& where, std::map<std::string, Vec3>& out) {
    // Bones not named in `j` keep the value they have in `out`. ParseClipRecipe depends on that to
    // lay a key's own bones over its pose. After a failure `out` may be partly filled, and the
    // callers drop it.
    if (!j.is_object())
        return Fail(where + ": not an object of bones");
    for (auto& [bone, value] : j.items()) {
        const std::string at = where + "." + bone;
        if (!Canonical(bone))
            return Fail(at + ": not a bone of the skeleton");
        if (!value.is_array() || value.size() != 3)
            return Fail(at + ": not [x, y, z] degrees");
        Vec3 v;
        for (std::size_t k = 0; k < 3; ++k) {
            // The range is checked on the double, before it is narrowed to float. Two full turns
            // either way are allowed, so a key can ask for a spin instead of an equal angle.
            if (!value[k].is_number() || !std::isfinite(value[k].get<double>()) ||
                std::abs(value[k].get<double>()) > 720.0)
                return Fail(at + "[" + std::to_string(k) + "]: not a number of degrees");
            v[static_cast<int>(k)] = value[k].get<float>();
        }
        out[bone] = v;
    }
    return Ok();
}

// Rounds to 1 / scale: a scale of 1e5 keeps five decimals. A negative value that rounds to zero
// becomes -0.0, which would be printed with its sign; the comparison turns it into plain 0.
double Round(double v, double scale) {
    const double r = std::round(v * scale) / scale;
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

// Puts parents in front until the root is reached: "Head" becomes "Hips/Spine/Chest/Neck/Head".
// The walk ends because each parent is nearer to Hips, which has none.
std::string BonePath(const std::string& bone) {
    std::string path = bone;
    for (std::string p = ParentOf(bone); !p.empty(); p = ParentOf(p)) path = p + "/" + path;
    return path;
}

// A pose may name just some bones; ParseClipRecipe sets the others to zero when a key uses it.
// ReadBones admits canonical names only, so a pose cannot bring in a bone that SampleClip would
// not write.
Result<PoseLibrary> ParsePoses(const Json& doc, const std::string& file) {
    if (!doc.is_object())
        return Fail(file + ": not a JSON object of poses");
    PoseLibrary poses;
    for (auto& [name, bones] : doc.items()) {
        std::map<std::string, Vec3> pose;
        if (Result<> r = ReadBones(bones, file + ": " + name, pose); !r)
            return Fail(r.error());
        poses[name] = std::move(pose);
    }
    return poses;
}

Result<ClipRecipe> ParseClipRecipe(const Json& doc, const std::string& file,
                                   const PoseLibrary& poses,
                                   const std::function<const Json*(const std::string&)>& load) {
    if (!doc.is_object())
        return Fail(file + ": not a JSON object");
    // Length, loop and keys are read from `source`: the recipe itself, or the one it extends. An
    // extending recipe adds just its name and timeScale; other fields of its own are not read.
    const Json* source = &doc;
    float timeScale = 1.0f;
    if (doc.contains("extends")) {
        if (!doc["extends"].is_string())
            return Fail(file + ": extends: not a recipe path");
        const std::string base = doc["extends"].get<std::string>();
        // The pointer stays the caller's and must remain valid until this function returns.
        source = load(base);
        if (!source)
            return Fail(file + ": extends: no recipe \"" + base + "\"");
        // One level is the limit, so a recipe naming itself, or two naming each other, ends here
        // with an error.
        if (source->is_object() && source->contains("extends"))
            return Fail(file + ": extends: \"" + base + "\" extends another recipe itself");
        if (doc.contains("timeScale")) {
            const Json& s = doc["timeScale"];
            // Written as a negated "above 0" so that a value that cannot be compared is refused as
            // well.
            if (!s.is_number() || !(s.get<double>() > 0.0) || s.get<double>() > 10.0)
                return Fail(file + ": timeScale: must be above 0 and at most 10");
            timeScale = s.get<float>();
        }
        if (!source->is_object())
            return Fail(file + ": extends: \"" + base + "\" is not a recipe");
    }
    ClipRecipe clip;
    // The extending recipe's name wins; without one the clip takes the base's name.
    const Json& named = doc.contains("name") ? doc : *source;
    if (!named.contains("name") || !named["name"].is_string() ||
        named["name"].get<std::string>().empty())
        return Fail(file + ": name: missing");
    clip.name = named["name"].get<std::string>();
    const Json& s = *source;
    if (!s.contains("length") || !s["length"].is_number() || !(s["length"].get<double>() > 0.0) ||
        s["length"].get<double>() > 30.0)
        return Fail(file + ": length: must be above 0 and at most 30 seconds");
    // The 30 s limit holds for the length as written; the scale comes after it. Key times are
    // scaled by the same factor, so a 2 s recipe at 1.5 lasts 3 s and its key at 1 s moves to 1.5
    // s.
    clip.length = s["length"].get<float>() * timeScale;
    if (s.contains("loop")) {
        if (!s["loop"].is_boolean())
            return Fail(file + ": loop: not true or false");
        clip.loop = s["loop"].get<bool>();
    }
    if (!s.contains("keys") || !s["keys"].is_array() || s["keys"].empty() || s["keys"].size() > 256)
        return Fail(file + ": keys: not a list of 1 to 256 keys");
    // The running pose, carried from key to key and starting with all canonical bones at zero. A
    // key that gives just "bones" changes those and inherits the rest, and SampleClip's at() finds
    // each bone in each key.
    std::map<std::string, Vec3> pose;
    for (const char* b : kCanonicalBones) pose[b] = Vec3(0.0f);
    for (std::size_t i = 0; i < s["keys"].size(); ++i) {
        const Json& k = s["keys"][i];
        const std::string where = file + ": keys[" + std::to_string(i) + "]";
        if (!k.is_object() || !k.contains("time") || !k["time"].is_number())
            return Fail(where + ".time: missing");
        PoseKey key;
        key.time = k["time"].get<float>() * timeScale;
        if (i == 0 && key.time != 0.0f)
            return Fail(where + ".time: the first key is at 0");
        // Strictly rising times also keep SampleClip from dividing by an empty span between two
        // keys.
        if (i > 0 && !(key.time > clip.keys.back().time))
            return Fail(where + ".time: not after the key before it");
        if (key.time > clip.length + 1e-5f)
            return Fail(where + ".time: past the clip's length");
        if (k.contains("pose")) {
            if (!k["pose"].is_string())
                return Fail(where + ".pose: not a pose name");
            auto it = poses.find(k["pose"].get<std::string>());
            if (it == poses.end())
                return Fail(where + ".pose: no pose \"" + k["pose"].get<std::string>() + "\"");
            // A named pose starts from zero, not from the key before, so bones it leaves out do
            // not linger. The key's own "bones" come after it and win.
            for (const char* b : kCanonicalBones) pose[b] = Vec3(0.0f);
            for (const auto& [bone, v] : it->second) pose[bone] = v;
        }
        if (k.contains("bones"))
            if (Result<> r = ReadBones(k["bones"], where + ".bones", pose); !r)
                return Fail(r.error());
        key.euler = pose;
        clip.keys.push_back(std::move(key));
    }
    // Keys at 0, 0.5 and 1 in a 1 s loop lose the one at 1 and get a copy of the first there; with
    // a lone key at 0 the copy is simply added. Keeping both would put two keys at the same time.
    // A loop therefore has at least two keys, and its last equals its first, which SampleClip's
    // neighbour lookup counts on.
    if (clip.loop) {
        // The loop runs back into its first pose.
        if (clip.keys.size() > 1 && clip.keys.back().time >= clip.length - 1e-5f)
            clip.keys.pop_back();
        PoseKey close = clip.keys.front();
        close.time = clip.length;
        clip.keys.push_back(close);
    }
    return clip;
}

nlohmann::ordered_json SampleClip(const ClipRecipe& recipe) {
    using OJson = nlohmann::ordered_json;
    // A whole number of frames, at least one, so that neither `length` nor `stretch` is zero. If
    // kClipRate were 30, a recipe of 1.01 s would give 30 frames, a length of 1 s and a stretch of
    // 0.99.
    const int frames = std::max(1, static_cast<int>(std::lround(recipe.length * kClipRate)));
    const float length = static_cast<float>(frames) / kClipRate;
    const float stretch = length / recipe.length;
    const auto& keys = recipe.keys;
    const std::size_t n = keys.size();
    // Key i's time and value, with neighbours past the ends: a loop's repeat round, else the
    // end key held.
    auto timeOf = [&](long i) -> float {
        // A loop's last key repeats its first, so the one before key 0 is keys[n - 2]. Keys at 0,
        // 0.4 and 1 in a 1 s loop give timeOf(-1) = 0.4 - 1 = -0.6. The cast of -1 wraps to a huge
        // number and the unsigned sum wraps back to n - 2.
        if (i < 0)
            return recipe.loop && n > 1
                       ? keys[n - 1 + static_cast<std::size_t>(i)].time - recipe.length
                       : keys[0].time - 1.0f;
        // Past the end the repeated key is skipped too: in the same loop timeOf(3) is keys[1], one
        // round later, 0.4 + 1 = 1.4.
        if (i >= static_cast<long>(n))
            return recipe.loop && n > 1
                       ? keys[static_cast<std::size_t>(i) - n + 1].time + recipe.length
                       : keys[n - 1].time + 1.0f;
        return keys[static_cast<std::size_t>(i)].time;
    };
    // Picks the same key as timeOf for each i, without the shift in time; the two must change
    // together, or slopes would pair one key's value with another's time.
    auto valueOf = [&](long i, const std::string& bone) -> Vec3 {
        std::size_t k;
        if (i < 0)
            k = recipe.loop && n > 1 ? n - 1 + static_cast<std::size_t>(i) : 0;
        else if (i >= static_cast<long>(n))
            k = recipe.loop && n > 1 ? static_cast<std::size_t>(i) - n + 1 : n - 1;
        else
            k = static_cast<std::size_t>(i);
        return keys[k].euler.at(bone);
    };
    OJson curves = OJson::array();
    for (const char* bone : kCanonicalBones) {
        OJson rotation = OJson::array();
        Quat previous = math::Identity;
        for (int f = 0; f <= frames; ++f) {
            // Goes back from output time to recipe time, so the last frame lands on the recipe's
            // end even though the length was rounded: 1 / 0.99 is 1.01 again in the example above.
            const float t = static_cast<float>(f) / kClipRate / stretch;
            // Finds the last key at or before t. Key 0 is at time 0, so there is one for each
            // frame.
            long i = 0;
            while (i + 1 < static_cast<long>(n) && keys[static_cast<std::size_t>(i + 1)].time <= t)
                ++i;
            Vec3 e;
            // At or past the last key its value is held; this covers a clip without loop whose
            // keys end before its length.
            if (i + 1 >= static_cast<long>(n)) {
                e = valueOf(i, bone);
            } else {
                // A Hermite curve through the keys, its slopes from the neighbours (held still at
                // the ends of a clip that does not loop).
                const float t0 = timeOf(i - 1), t1 = timeOf(i), t2 = timeOf(i + 1),
                            t3 = timeOf(i + 2);
                const Vec3 p0 = valueOf(i - 1, bone), p1 = valueOf(i, bone),
                           p2 = valueOf(i + 1, bone), p3 = valueOf(i + 2, bone);
                const float span = t2 - t1;
                const bool first = !recipe.loop && i == 0;
                const bool last = !recipe.loop && i + 2 >= static_cast<long>(n);
                // The slope is the change between the keys on both sides per second, times this
                // span. Neighbouring spans share that rate at their common key, so speed does not
                // jump there even with unevenly spaced keys.
                const Vec3 m1 = first ? Vec3(0.0f) : (p2 - p0) * (span / (t2 - t0));
                const Vec3 m2 = last ? Vec3(0.0f) : (p3 - p1) * (span / (t3 - t1));
                // u runs from 0 at key i to 1 at key i + 1. At u = 0.5 the weights are 0.5 for p1
                // and p2, 0.125 for m1 and -0.125 for m2.
                const float u = (t - t1) / span, u2 = u * u, u3 = u2 * u;
                e = (2 * u3 - 3 * u2 + 1) * p1 + (u3 - 2 * u2 + u) * m1 + (-2 * u3 + 3 * u2) * p2 +
                    (u3 - u2) * m2;
            }
            // The curve runs through degrees, not quaternions, so a key pair from 0 to 360 turns
            // all the way round instead of standing still.
            Quat q = math::Euler(e);
            // Neighbouring frames on the same side of the sphere, so they blend the short way.
            if (f > 0 && glm::dot(q, previous) < 0.0f)
                q = -q;
            // Kept after the sign change, so that each frame is matched to its neighbour as
            // written.
            previous = q;
            // A row is time, x, y, z, w, with the time in the clip's rounded length.
            rotation.push_back(
                OJson::array({Round(static_cast<double>(f) / kClipRate, 1e5), Round(q.x, 1e6),
                              Round(q.y, 1e6), Round(q.z, 1e6), Round(q.w, 1e6)}));
        }
        curves.push_back({{"path", BonePath(bone)}, {"rotation", std::move(rotation)}});
    }
    // The ordered JSON type keeps the fields in the order given here.
    return OJson{{"name", recipe.name},
                 {"length", Round(length, 1e5)},
                 {"loop", recipe.loop},
                 {"curves", std::move(curves)}};
}

namespace {

// A missing folder gives an empty list, which Run reports as having no recipes.
std::vector<std::filesystem::path> RecipeFiles(const std::filesystem::path& keys) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(keys, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Children of `keys` have depth 0, so folders are entered down to depth 4:
        // a/b/c/d/e/f.json is found, anything one folder deeper is not.
        if (it.depth() > 4)
            it.disable_recursion_pending();
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the input list, the order of baking and the
    // first error reported the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

// keys/run/fast.json becomes "run/fast", with forward slashes on every platform. This key is what
// "extends" names and what the output path is built from.
std::string KeyOf(const std::filesystem::path& file, const std::filesystem::path& keys) {
    std::filesystem::path rel = std::filesystem::relative(file, keys);
    rel.replace_extension();
    return rel.generic_string();
}

}  // namespace

std::vector<StageInput> AnimStage::Inputs(const BakeContext& context) const {
    // Lists the files Run reads, found by the same walk; another file read there needs an entry
    // here.
    const std::filesystem::path keys = context.content / "anim" / "keys";
    std::vector<StageInput> inputs{
        {"content/anim/poses.json", context.content / "anim" / "poses.json"}};
    for (const auto& f : RecipeFiles(keys))
        inputs.push_back({"content/anim/keys/" + KeyOf(f, keys) + ".json", f});
    return inputs;
}

Result<std::string> AnimStage::Run(const BakeContext& context, StageOutput& out) {
    const std::filesystem::path keys = context.content / "anim" / "keys";
    const std::filesystem::path posesFile = context.content / "anim" / "poses.json";
    Result<std::string> posesText = ReadFile(posesFile);
    if (!posesText)
        return Fail(posesText.error());
    // With exceptions turned off a syntax error comes back as a discarded value, tested next.
    const Json posesDoc = Json::parse(*posesText, nullptr, false);
    if (posesDoc.is_discarded())
        return Fail(posesFile.string() + ": not valid JSON");
    Result<PoseLibrary> poses = ParsePoses(posesDoc, posesFile.string());
    if (!poses)
        return Fail(poses.error());
    // All recipes are parsed before any is baked, because one may extend another that sorts after
    // it. The map's entries do not move, so the pointers `load` hands out stay good.
    std::map<std::string, Json> docs;
    std::vector<std::pair<std::string, std::string>> order;  // key, file
    for (const auto& f : RecipeFiles(keys)) {
        Result<std::string> text = ReadFile(f);
        if (!text)
            return Fail(text.error());
        Json doc = Json::parse(*text, nullptr, false);
        if (doc.is_discarded())
            return Fail(f.string() + ": not valid JSON");
        docs[KeyOf(f, keys)] = std::move(doc);
        order.emplace_back(KeyOf(f, keys), f.string());
    }
    if (order.empty())
        return Fail(keys.string() + ": no clip recipes");
    auto load = [&](const std::string& key) -> const Json* {
        auto it = docs.find(key);
        return it == docs.end() ? nullptr : &it->second;
    };
    float seconds = 0.0f;
    // A recipe that others extend is baked as a clip of its own too. An error stops the loop,
    // after the clips before it have been written.
    for (const auto& [key, file] : order) {
        Result<ClipRecipe> recipe = ParseClipRecipe(docs[key], file, *poses, load);
        if (!recipe)
            return Fail(recipe.error());
        // Adds the recipe's own length, before SampleClip rounds it to whole frames.
        seconds += recipe->length;
        if (Result<> w =
                out.Write("anim/clips/" + key + ".anim.json", SampleClip(*recipe).dump() + "\n");
            !w)
            return Fail(w.error());
    }
    char total[32];
    // to_chars ignores the locale, so the decimal sign is a point everywhere: 12.34 s reads
    // "12.3". It writes no terminating zero, hence the string built from `total` and `end`.
    auto [end, ec] = std::to_chars(total, total + sizeof total, static_cast<double>(seconds),
                                   std::chars_format::fixed, 1);
    (void)ec;
    return std::to_string(order.size()) + " clips, " + std::string(total, end) + " s of motion";
}

}  // namespace sd::bake

/*
 * Reads keyframe clips from JSON and samples them at a given time. FromJson checks and sorts the
 * keys of each curve and settles the clip's length; Sample then maps play time into the clip with
 * WrapTime and blends the two keys around it. Sampling relies on the sorting done at load, since
 * the key lookup is a binary search.
 */
#include "platform/anim/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "platform/core/Assert.h"
#include "platform/core/JsonRead.h"
#include "platform/core/Log.h"

namespace sd {
namespace {

// Needs keys sorted by time. With keys at 0, 0.4 and 0.8 and t = 0.5, the search stops at 0.8 and
// the result is 1. A t before the first key also gives 0, so the caller must check for that case.
template <typename K>
std::size_t KeyBefore(const std::vector<K>& keys, float t) {
    // The last key at or before t; keys are few per bone, a binary search keeps long clips cheap.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const K& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<std::size_t>(it - keys.begin()) - 1;
}

// The value at t between the keys around it (held before the first key and after the last);
// positions and scales blend linearly, rotations spherically (math::Lerp / math::Slerp).
template <typename K>
auto SampleKeys(const std::vector<K>& keys, float t) {
    std::size_t i = KeyBefore(keys, t);
    // Past the last key there is no right neighbour, and before the first key t is not yet inside
    // a span; both hold the key's value. The list must not be empty, which Sample checks first.
    if (i + 1 >= keys.size() || t <= keys[i].time)
        return keys[i].value;
    const K& a = keys[i];
    const K& b = keys[i + 1];
    float span = b.time - a.time;
    // Between keys at 0.4 and 0.8, t = 0.5 gives f = 0.25.
    float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    if constexpr (std::is_same_v<K, QuatKey>)
        return math::Slerp(a.value, b.value, f);
    else
        return math::Lerp(a.value, b.value, f);
}

/// A list of keys [time, x, y, z] (rotations also [time, x, y, z, w]); false after one line,
/// with `out` left empty, when any key does not fit.
template <typename K>
bool ReadKeys(const Json& j, std::vector<K>& out, LoadContext& ctx) {
    constexpr bool rotation = std::is_same_v<K, QuatKey>;
    const char* shape =
        rotation ? "[time, x, y, z] in degrees or [time, x, y, z, w]" : "[time, x, y, z]";
    auto fail = [&](const std::string& what) {
        ctx.Error(what);
        out.clear();
        return false;
    };
    if (!j.is_array())
        return fail(std::string("expected a list of keys ") + shape);
    out.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        // A key of the wrong size skips the number loop below, which keeps the writes to `n`
        // within its five elements.
        const bool sized = k.is_array() && (k.size() == 4 || (rotation && k.size() == 5));
        float n[5] = {};
        bool numbers = sized;
        for (std::size_t c = 0; numbers && c < k.size(); ++c) {
            const Json& v = k[c];
            // The range is tested on the double, before the conversion: a value such as 1e39 is a
            // finite double but does not fit a float.
            numbers = v.is_number() && std::isfinite(v.get<double>()) &&
                      std::fabs(v.get<double>()) <= 3.4e38;
            if (numbers)
                n[c] = v.get<float>();
        }
        if (!numbers)
            return fail("key " + std::to_string(i) + " must be " + shape + " of finite numbers");
        if constexpr (rotation) {
            Quat q;
            if (k.size() == 4) {
                q = math::Euler(Vec3(n[1], n[2], n[3]));
            } else {
                // The file puts w last, while the Quat constructor takes it first.
                q = Quat(n[4], n[1], n[2], n[3]);
                float len = glm::length(q);
                // Quaternions in the file need not have unit length: [0, 0, 0, 0, 2] becomes the
                // identity. The negated comparison also catches NaN, and very large components can
                // make the length infinite.
                if (!(len > 1e-6f) || !std::isfinite(len))
                    return fail("key " + std::to_string(i) + " is a rotation of zero length");
                q = q / len;
            }
            out.push_back({n[0], q});
        } else {
            out.push_back({n[0], Vec3(n[1], n[2], n[3])});
        }
    }
    return true;
}

template <typename K>
void SortKeys(std::vector<K>& keys) {
    // Stable, so keys with equal times stay in file order. The curve then runs up to the first of
    // them and jumps to the last, because KeyBefore picks the last key at or before t.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const K& a, const K& b) { return a.time < b.time; });
}

}  // namespace

float AnimationClip::WrapTime(float seconds) const {
    if (length <= 0.0f)
        return 0.0f;
    if (loop) {
        // fmod keeps the sign of its first argument, so negative times need the shift: in a 0.8 s
        // loop, 2.0 becomes 0.4 and -0.2 becomes 0.6. Exactly 0.8 wraps to 0.
        float t = std::fmod(seconds, length);
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

BoneSample AnimationClip::Sample(std::size_t index, float seconds) const {
    BoneSample s;
    // An index out of range gives a sample with no part set, which moves nothing.
    if (index >= curves.size())
        return s;
    const BoneCurve& c = curves[index];
    float t = WrapTime(seconds);
    if (!c.position.empty())
        s.position = SampleKeys(c.position, t);
    if (!c.rotation.empty())
        s.rotation = SampleKeys(c.rotation, t);
    if (!c.scale.empty())
        s.scale = SampleKeys(c.scale, t);
    return s;
}

// Only a document that is not an object gives null. Bad curves or keys are reported and left out,
// and the clip still loads with the rest.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& doc, std::string_view path) {
    SD_ASSERT_MAIN_THREAD();
    if (!doc.is_object()) {
        log::Error("Animation clip '{}': expected a JSON object", path);
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    LoadContext ctx;
    ctx.file = std::string(path);
    // "attack1.anim.json" is the clip "attack1": override controllers swap clips by this name.
    std::string file = std::filesystem::path(path).filename().string();
    clip->name = file.substr(0, file.find('.'));
    ReadMember(doc, "name", clip->name, ctx);
    ReadMember(doc, "loop", clip->loop, ctx);
    if (auto it = doc.find("curves"); it != doc.end()) {
        if (!it->is_array()) {
            ctx.field = "curves";
            ctx.Error("expected a list of curves");
            ctx.field.clear();
        } else {
            std::size_t index = 0;
            std::string bone;
            // Captures `index` and `bone` by reference, so each error names the curve being read
            // at that moment.
            ctx.objectPath = [&] {
                return bone.empty() ? "curves[" + std::to_string(index) + "]" : bone;
            };
            for (; index < it->size(); ++index) {
                const Json& c = (*it)[index];
                // Cleared first, so that a broken entry is reported by its index and not under the
                // previous curve's bone.
                bone.clear();
                if (!c.is_object()) {
                    ctx.Error("a curve must be an object {\"path\": bone, \"rotation\": [...]}");
                    continue;
                }
                BoneCurve curve;
                ReadMember(c, "path", curve.path, ctx);
                bone = curve.path;
                // A list of bad keys is left empty: that bone holds its pose, the others move.
                auto keys = [&](const char* field, auto& out) {
                    if (auto k = c.find(field); k != c.end()) {
                        ctx.field = field;
                        ReadKeys(*k, out, ctx);
                        ctx.field.clear();
                    }
                };
                keys("position", curve.position);
                keys("rotation", curve.rotation);
                keys("scale", curve.scale);
                // Sorting must come before the search for the last key below, which takes back()
                // as the latest.
                SortKeys(curve.position);
                SortKeys(curve.rotation);
                SortKeys(curve.scale);
                clip->curves.push_back(std::move(curve));
            }
            // The lambda refers to locals that end with this block, while `ctx` is used again for
            // "length".
            ctx.objectPath = nullptr;
        }
    }
    // Starting at 0 keeps the length from going negative when a clip has only negative key times.
    float lastKey = 0.0f;
    for (const BoneCurve& c : clip->curves) {
        if (!c.position.empty())
            lastKey = std::max(lastKey, c.position.back().time);
        if (!c.rotation.empty())
            lastKey = std::max(lastKey, c.rotation.back().time);
        if (!c.scale.empty())
            lastKey = std::max(lastKey, c.scale.back().time);
    }
    // Without a stated length the clip ends at its last key.
    clip->length = lastKey;
    float length = lastKey;
    // Read into a local, so a negative length is reported and the clip keeps its last key's time.
    // With keys up to 0.4 and a "length" of 0.8, the last values are held from 0.4 to 0.8.
    if (ReadMember(doc, "length", length, ctx) && doc.contains("length")) {
        if (length < 0.0f) {
            ctx.field = "length";
            ctx.Error("a clip cannot be shorter than 0 seconds");
            ctx.field.clear();
        } else {
            clip->length = length;
        }
    }
    return clip;
}

}  // namespace sd

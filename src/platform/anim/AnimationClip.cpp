#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "platform/core/Log.h"

namespace sd {
namespace {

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
    if (i + 1 >= keys.size() || t <= keys[i].time)
        return keys[i].value;
    const K& a = keys[i];
    const K& b = keys[i + 1];
    float span = b.time - a.time;
    float f = span > 0.0f ? (t - a.time) / span : 1.0f;
    if constexpr (std::is_same_v<K, QuatKey>)
        return math::Slerp(a.value, b.value, f);
    else
        return math::Lerp(a.value, b.value, f);
}

bool ReadKeys(const Json& j, std::vector<VecKey>& out) {
    if (!j.is_array())
        return false;
    for (const Json& k : j) {
        if (!k.is_array() || k.size() != 4)
            return false;
        for (const Json& n : k)
            if (!n.is_number())
                return false;
        out.push_back(
            {k[0].get<float>(), Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())});
    }
    return true;
}

bool ReadRotationKeys(const Json& j, std::vector<QuatKey>& out) {
    if (!j.is_array())
        return false;
    for (const Json& k : j) {
        if (!k.is_array() || (k.size() != 4 && k.size() != 5))
            return false;
        for (const Json& n : k)
            if (!n.is_number())
                return false;
        Quat q = k.size() == 4
                     ? math::Euler(Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>()))
                     : glm::normalize(Quat(k[4].get<float>(), k[1].get<float>(), k[2].get<float>(),
                                           k[3].get<float>()));
        out.push_back({k[0].get<float>(), q});
    }
    return true;
}

template <typename K>
void SortKeys(std::vector<K>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const K& a, const K& b) { return a.time < b.time; });
}

}  // namespace

float AnimationClip::WrapTime(float seconds) const {
    if (length <= 0.0f)
        return 0.0f;
    if (loop) {
        float t = std::fmod(seconds, length);
        return t < 0.0f ? t + length : t;
    }
    return std::clamp(seconds, 0.0f, length);
}

BoneSample AnimationClip::Sample(std::size_t index, float seconds) const {
    BoneSample s;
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

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& doc, std::string_view path) {
    if (!doc.is_object()) {
        log::Error("Animation clip '{}': expected a JSON object", path);
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    if (auto it = doc.find("name"); it != doc.end() && it->is_string()) {
        clip->name = it->get<std::string>();
    } else {
        // "attack1.anim.json" is the clip "attack1": override controllers swap clips by this name.
        std::string file = std::filesystem::path(path).filename().string();
        clip->name = file.substr(0, file.find('.'));
    }
    clip->loop = doc.value("loop", false);
    if (auto it = doc.find("curves"); it != doc.end()) {
        if (!it->is_array()) {
            log::Error("Animation clip '{}': \"curves\" must be a list", path);
            return nullptr;
        }
        for (const Json& c : *it) {
            BoneCurve curve;
            if (!c.is_object()) {
                log::Error("Animation clip '{}': a curve must be an object", path);
                return nullptr;
            }
            curve.path = c.value("path", std::string());
            bool ok = true;
            if (auto p = c.find("position"); p != c.end())
                ok = ok && ReadKeys(*p, curve.position);
            if (auto r = c.find("rotation"); r != c.end())
                ok = ok && ReadRotationKeys(*r, curve.rotation);
            if (auto s = c.find("scale"); s != c.end())
                ok = ok && ReadKeys(*s, curve.scale);
            if (!ok) {
                log::Error("Animation clip '{}': bad keys on the curve of '{}'", path, curve.path);
                return nullptr;
            }
            SortKeys(curve.position);
            SortKeys(curve.rotation);
            SortKeys(curve.scale);
            clip->curves.push_back(std::move(curve));
        }
    }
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
    clip->length =
        doc.contains("length") && doc["length"].is_number() ? doc["length"].get<float>() : lastKey;
    return clip;
}

}  // namespace sd

#include "ui/PicturesStage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

namespace sd::bake {
namespace {

using Json = nlohmann::ordered_json;

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};
struct P2 {
    float x = 0, y = 0;
};

constexpr Rgba kWhite{1, 1, 1, 1};
constexpr float kPi = 3.14159265358979f;

float Len(P2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Distance from p to the segment a-b.
float SegmentDistance(P2 p, P2 a, P2 b) {
    const P2 ab{b.x - a.x, b.y - a.y};
    const P2 ap{p.x - a.x, p.y - a.y};
    const float t =
        std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0f, 1.0f);
    return Len({ap.x - ab.x * t, ap.y - ab.y * t});
}

// Signed distance to a rectangle with rounded corners centred at c (negative inside).
float RoundedBox(P2 p, P2 c, P2 half, float radius) {
    const float qx = std::abs(p.x - c.x) - (half.x - radius);
    const float qy = std::abs(p.y - c.y) - (half.y - radius);
    const float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// 0 outside, 1 inside, with a one-pixel soft edge: `d` is a signed distance.
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Draws a picture by asking for each pixel's colour at four points inside it, so edges are
// smooth. Colours have straight alpha; x right, y down from the top-left corner.
Picture Draw(int w, int h, const std::function<Rgba(P2)>& shade) {
    Picture pic{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    constexpr std::array<float, 2> kSub{0.25f, 0.75f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (float sy : kSub)
                for (float sx : kSub) {
                    const Rgba c = shade({static_cast<float>(x) + sx, static_cast<float>(y) + sy});
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
            auto byte = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            };
            pic.rgba[at + 0] = byte(a > 0 ? r / a : 0);
            pic.rgba[at + 1] = byte(a > 0 ? g / a : 0);
            pic.rgba[at + 2] = byte(a > 0 ? b / a : 0);
            pic.rgba[at + 3] = byte(a / 4.0f);
        }
    return pic;
}

Rgba WithAlpha(Rgba c, float a) {
    c.a *= a;
    return c;
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// "#RRGGBB" to a colour; white for anything else.
Rgba Hex(const std::string& s) {
    if (s.size() < 7 || s[0] != '#')
        return kWhite;
    auto channel = [&](std::size_t at) {
        return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    try {
        return {channel(1), channel(3), channel(5), 1.0f};
    } catch (...) {
        return kWhite;
    }
}

// ---- shapes ----

float DiscDistance(P2 p, P2 c, float r) {
    return Len({p.x - c.x, p.y - c.y}) - r;
}

// A paint drop: a round belly with a point on top.
float DropDistance(P2 p, P2 c, float r) {
    const float belly = DiscDistance(p, c, r);
    // The point: two straight sides from the belly's tangents up to the tip.
    const P2 tip{c.x, c.y - r * 2.1f};
    const float side = SegmentDistance(p, tip, {c.x, c.y}) -
                       r * std::clamp((p.y - tip.y) / (r * 2.1f), 0.0f, 1.0f) * 0.93f;
    return std::min(belly, side);
}

// A standing figure: head, torso with shoulders, two legs. `build` widens it.
float FigureDistance(P2 p, float w, float h, float build, float head) {
    const float cx = w / 2;
    const float hr = h * 0.11f * head;
    const float d0 = DiscDistance(p, {cx, h * 0.14f}, hr);
    const float d1 = RoundedBox(p, {cx, h * 0.45f}, {w * 0.24f * build, h * 0.19f}, w * 0.12f);
    const float legW = w * 0.075f * build;
    const float d2 = SegmentDistance(p, {cx - w * 0.11f * build, h * 0.6f},
                                     {cx - w * 0.13f * build, h * 0.93f}) -
                     legW;
    const float d3 = SegmentDistance(p, {cx + w * 0.11f * build, h * 0.6f},
                                     {cx + w * 0.13f * build, h * 0.93f}) -
                     legW;
    return std::min({d0, d1, d2, d3});
}

float PadlockDistance(P2 p, float w, float h) {
    const float body = RoundedBox(p, {w / 2, h * 0.68f}, {w * 0.42f, h * 0.28f}, w * 0.1f);
    // The shackle: the upper half of a ring.
    const P2 c{w / 2, h * 0.4f};
    const float r = w * 0.26f;
    float shackle = std::abs(DiscDistance(p, c, r)) - w * 0.07f;
    if (p.y > c.y)
        shackle =
            std::max(shackle, SegmentDistance(p, {c.x - r, c.y}, {c.x - r, h * 0.5f}) - w * 0.07f);
    if (p.y > c.y && std::abs(p.x - c.x) < r * 0.7f)
        shackle = 1e9f;
    return std::min(body, shackle);
}

Picture Disc(int n) {
    return Draw(n, n, [n](P2 p) {
        const float h = static_cast<float>(n) / 2;
        return WithAlpha(kWhite, Cover(DiscDistance(p, {h, h}, h - 1.5f)));
    });
}

Picture Ring(int n) {
    return Draw(n, n, [n](P2 p) {
        const float h = static_cast<float>(n) / 2;
        const float d = std::abs(DiscDistance(p, {h, h}, h * 0.82f));
        // A bright band with a soft glow on both sides.
        const float band = Cover(d - h * 0.05f);
        const float glow = std::exp(-d / (h * 0.07f)) * 0.6f;
        return WithAlpha(kWhite, std::max(band, glow));
    });
}

Picture Pill(int n, float radius) {
    return Draw(n, n, [n, radius](P2 p) {
        const float h = static_cast<float>(n) / 2;
        return WithAlpha(kWhite, Cover(RoundedBox(p, {h, h}, {h - 1, h - 1}, radius)));
    });
}

// A tile or slot frame: a rounded square, darker inside a light rim.
Picture Frame(int n, float radius, float rim) {
    return Draw(n, n, [=](P2 p) {
        const float h = static_cast<float>(n) / 2;
        const float d = RoundedBox(p, {h, h}, {h - 1, h - 1}, radius);
        const float inside = Cover(d);
        const Rgba c = d > -rim ? kWhite : Rgba{0.78f, 0.8f, 0.86f, 1};
        return WithAlpha(c, inside);
    });
}

// The coin of the money labels: a gold disc with a darker rim and a raised inner ring.
Picture Coin(int n) {
    return Draw(n, n, [n](P2 p) {
        const float h = static_cast<float>(n) / 2;
        const float d = DiscDistance(p, {h, h}, h - 1.5f);
        const Rgba gold = Hex("#FFC83A");
        const Rgba rim{0.78f, 0.52f, 0.1f, 1};
        Rgba c = d > -h * 0.14f ? rim : gold;
        if (std::abs(DiscDistance(p, {h, h}, h * 0.6f)) < h * 0.05f)
            c = Mix(gold, rim, 0.6f);
        const float shine = std::exp(-Len({p.x - h * 0.7f, p.y - h * 0.65f}) / (h * 0.25f));
        return WithAlpha(Mix(c, kWhite, shine * 0.45f), Cover(d));
    });
}

Picture Eight(int w, int h) {
    return Draw(w, h, [=](P2 p) {
        const float r = static_cast<float>(w) * 0.36f;
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const float top = std::abs(DiscDistance(p, {fw / 2, fh * 0.27f}, r));
        const float bottom = std::abs(DiscDistance(p, {fw / 2, fh * 0.73f}, r));
        return WithAlpha(kWhite, Cover(std::min(top, bottom) - fw * 0.045f));
    });
}

Picture Needle(int w, int h) {
    return Draw(w, h, [=](P2 p) {
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        // Wide at the base (bottom), pointed at the tip (top).
        const float t = std::clamp(p.y / fh, 0.0f, 1.0f);
        const float half = fw * (0.12f + 0.36f * t);
        const float d = std::max(std::abs(p.x - fw / 2) - half, std::max(-p.y + 2, p.y - fh + 1));
        const Rgba c = t < 0.18f ? Rgba{1.0f, 0.29f, 0.29f, 1} : kWhite;
        return WithAlpha(c, Cover(d));
    });
}

// The tutorials' pointing hand: a white glove with its index finger pointing up-left, a dark
// outline and a soft shadow below right. The fingertip sits at 14 % of the picture from its
// top-left corner, where the hand's pivot goes.
float GloveDistance(P2 p, float n) {
    const float k = 0.70710678f;
    const P2 v{p.x - 0.14f * n, p.y - 0.14f * n};
    // a: along the finger from the tip towards the wrist; s: across it.
    const P2 q{(v.x - v.y) * k, (v.x + v.y) * k};
    const float finger = SegmentDistance(q, {0, 0.07f * n}, {0, 0.38f * n}) - 0.07f * n;
    const float palm = RoundedBox(q, {0.1f * n, 0.53f * n}, {0.16f * n, 0.15f * n}, 0.08f * n);
    const float thumb =
        SegmentDistance(q, {-0.05f * n, 0.56f * n}, {-0.15f * n, 0.42f * n}) - 0.055f * n;
    const float cuff = RoundedBox(q, {0.1f * n, 0.74f * n}, {0.14f * n, 0.06f * n}, 0.03f * n);
    return std::min(std::min(finger, palm), std::min(thumb, cuff));
}

Picture Glove(int size) {
    return Draw(size, size, [size](P2 p) {
        const float n = static_cast<float>(size);
        const float d = GloveDistance(p, n);
        if (d < 0.5f) {
            const Rgba outline{0.1f, 0.12f, 0.18f, 1};
            const Rgba c = d > -0.022f * n ? outline : kWhite;
            return WithAlpha(c, Cover(d));
        }
        const float shadow = GloveDistance({p.x - 0.025f * n, p.y - 0.035f * n}, n);
        return Rgba{0, 0, 0, 0.35f * std::clamp(0.5f - shadow / (0.03f * n), 0.0f, 1.0f)};
    });
}

// ---- item pictures ----

// A saber across the tile from the lower left to the upper right; `twin` crosses two.
Picture Saber(int n, Rgba blade, bool twin) {
    return Draw(n, n, [=](P2 p) {
        const float f = static_cast<float>(n);
        Rgba out{0, 0, 0, 0};
        auto one = [&](P2 hiltEnd, P2 guard, P2 tip) {
            const float glowD = SegmentDistance(p, guard, tip);
            const float core = Cover(glowD - f * 0.025f);
            const float glow = std::exp(-std::max(glowD - f * 0.02f, 0.0f) / (f * 0.035f));
            const Rgba b = Mix(WithAlpha(blade, glow), WithAlpha(kWhite, 1.0f), core);
            const float hiltD = SegmentDistance(p, hiltEnd, guard) - f * 0.04f;
            const float hilt = Cover(hiltD);
            // Grip bands along the hilt.
            const float along = Len({p.x - hiltEnd.x, p.y - hiltEnd.y}) / (f * 0.05f);
            const Rgba metal = std::fmod(along, 2.0f) < 1.0f ? Rgba{0.55f, 0.58f, 0.64f, 1}
                                                             : Rgba{0.28f, 0.3f, 0.35f, 1};
            const Rgba here = hilt > 0 ? Mix(b, metal, hilt) : b;
            if (here.a > out.a)
                out = here;
        };
        one({f * 0.16f, f * 0.84f}, {f * 0.34f, f * 0.66f}, {f * 0.86f, f * 0.14f});
        if (twin)
            one({f * 0.84f, f * 0.84f}, {f * 0.66f, f * 0.66f}, {f * 0.14f, f * 0.14f});
        return out;
    });
}

Picture PaintDrop(int n, Rgba colour) {
    return Draw(n, n, [=](P2 p) {
        const float f = static_cast<float>(n);
        const float d = DropDistance(p, {f / 2, f * 0.62f}, f * 0.3f);
        // A soft highlight up and to the left on the belly.
        const float shine = std::exp(-Len({p.x - f * 0.4f, p.y - f * 0.52f}) / (f * 0.08f));
        const Rgba rim{colour.r * 0.6f, colour.g * 0.6f, colour.b * 0.6f, 1};
        Rgba c = d > -f * 0.025f ? rim : colour;
        c = Mix(c, kWhite, shine * 0.55f);
        return WithAlpha(c, Cover(d));
    });
}

// A figure `fw` wide and as high as the picture, in the middle of a picture `w` wide.
Picture Figure(int w, int h, int fw, float build, float head, Rgba colour) {
    return Draw(w, h, [=](P2 p) {
        const float shift = static_cast<float>(w - fw) / 2;
        const float d = FigureDistance({p.x - shift, p.y}, static_cast<float>(fw),
                                       static_cast<float>(h), build, head);
        return WithAlpha(colour, Cover(d));
    });
}

Picture FigureOutline(int w, int h) {
    return Draw(w, h, [=](P2 p) {
        const float d = FigureDistance(p, static_cast<float>(w), static_cast<float>(h), 1.0f, 1.0f);
        return WithAlpha(kWhite, Cover(std::abs(d) - static_cast<float>(w) * 0.035f));
    });
}

Picture Padlock(int w, int h) {
    return Draw(w, h, [=](P2 p) {
        return WithAlpha(kWhite,
                         Cover(PadlockDistance(p, static_cast<float>(w), static_cast<float>(h))));
    });
}

// The blade colour a weapon's name speaks of; cyan for a name without one.
Rgba BladeOf(const std::string& name) {
    const std::pair<const char*, const char*> words[] = {
        {"Azure", "#3A8DFF"}, {"Verdant", "#3CCB5A"}, {"Ember", "#FF6A2A"},
        {"Solar", "#FFC83A"}, {"Crimson", "#FF4A4A"}, {"Violet", "#9B5CFF"}};
    for (const auto& [word, hex] : words)
        if (name.find(word) != std::string::npos)
            return Hex(hex);
    return Hex("#38D6FF");
}

Result<Json> ReadJson(const std::filesystem::path& file, const std::string& key) {
    Result<std::string> bytes = ReadFile(file);
    if (!bytes)
        return Fail(bytes.error());
    Json j = Json::parse(*bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Fail(key + ": not a JSON object");
    return j;
}

// The entries of a catalogue ({"fields": {"<Array>": [...]}}); one line naming the field
// when it is not a list of objects.
Result<Json> Entries(const BakeContext& context, const std::string& kind, const char* array) {
    const std::string key = "content/catalogue/" + kind + ".json";
    const std::filesystem::path file = context.content / "catalogue" / (kind + ".json");
    // A content folder without this catalogue (a tool's or a test's) has no such items.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return Json::array();
    Result<Json> j = ReadJson(file, key);
    if (!j)
        return Fail(j.error());
    const Json* fields = j->contains("fields") ? &(*j)["fields"] : nullptr;
    if (!fields || !fields->is_object() || !fields->contains(array) || !(*fields)[array].is_array())
        return Fail(key + ": fields." + array + ": not a list");
    for (std::size_t i = 0; i < (*fields)[array].size(); ++i)
        if (!(*fields)[array][i].is_object())
            return Fail(key + ": fields." + array + "[" + std::to_string(i) + "]: not an object");
    return (*fields)[array];
}

std::string SpriteJson(const std::string& name, const Picture& p, int border) {
    Json j;
    j["image"] = name + ".png";
    j["rect"] = {0, 0, p.width, p.height};
    if (border > 0)
        j["border"] = {border, border, border, border};
    return j.dump() + "\n";
}

}  // namespace

std::vector<NamedPicture> DrawScreenPictures() {
    std::vector<NamedPicture> out;
    out.push_back({"ui/screens/disc", Disc(256), 0});
    out.push_back({"ui/screens/ring", Ring(256), 0});
    out.push_back({"ui/screens/pill", Pill(96, 32.0f), 34});
    out.push_back({"ui/screens/frame", Frame(96, 26.0f, 5.0f), 30});
    out.push_back({"ui/screens/padlock", Padlock(96, 112), 0});
    out.push_back({"ui/screens/drop", PaintDrop(128, kWhite), 0});
    out.push_back({"ui/screens/figure", Figure(96, 160, 96, 1.0f, 1.0f, kWhite), 0});
    out.push_back({"ui/screens/figure_outline", FigureOutline(96, 160), 0});
    out.push_back({"ui/screens/eight", Eight(200, 320), 0});
    out.push_back({"ui/screens/needle", Needle(40, 400), 0});
    out.push_back({"ui/screens/hand", Glove(256), 0});
    return out;
}

std::vector<StageInput> PicturesStage::Inputs(const BakeContext& context) const {
    std::vector<StageInput> in;
    for (const char* kind : {"Weapons", "Colors", "Bodies"})
        in.push_back({std::string("content/catalogue/") + kind + ".json",
                      context.content / "catalogue" / (std::string(kind) + ".json")});
    // The colours' skins give the paint drops their colours.
    if (Result<Json> colours = Entries(context, "Colors", "ColorsData"))
        for (const Json& c : *colours)
            if (c.contains("Material") && c["Material"].is_string()) {
                const std::string path = c["Material"].get<std::string>();
                if (path.find("..") == std::string::npos && !path.starts_with("/"))
                    in.push_back({"content/" + path, context.content / path});
            }
    return in;
}

Result<std::string> PicturesStage::Run(const BakeContext& context, StageOutput& out) {
    std::vector<NamedPicture> pictures = DrawScreenPictures();

    Result<Json> weapons = Entries(context, "Weapons", "WeaponsData");
    if (!weapons)
        return Fail(weapons.error());
    for (std::size_t i = 0; i < weapons->size(); ++i) {
        const Json& w = (*weapons)[i];
        const std::string name =
            w.contains("Name") && w["Name"].is_string() ? w["Name"].get<std::string>() : "";
        pictures.push_back({ItemPictureName("weapon", i),
                            Saber(200, BladeOf(name), name.find("Twin") != std::string::npos), 0});
    }
    Result<Json> colours = Entries(context, "Colors", "ColorsData");
    if (!colours)
        return Fail(colours.error());
    for (std::size_t i = 0; i < colours->size(); ++i) {
        const Json& c = (*colours)[i];
        Rgba skin = kWhite;
        if (c.contains("Material") && c["Material"].is_string()) {
            const std::string path = c["Material"].get<std::string>();
            const std::string key = "content/" + path;
            if (path.find("..") != std::string::npos || path.starts_with("/"))
                return Fail("content/catalogue/Colors.json: ColorsData[" + std::to_string(i) +
                            "].Material: '" + path + "' leaves the content folder");
            Result<Json> m = ReadJson(context.content / path, key);
            if (!m)
                return Fail(m.error());
            const Json* f = m->contains("fields") ? &(*m)["fields"] : nullptr;
            if (f && f->is_object() && f->contains("color") && (*f)["color"].is_string())
                skin = Hex((*f)["color"].get<std::string>());
        }
        pictures.push_back({ItemPictureName("color", i), PaintDrop(200, skin), 0});
    }
    Result<Json> bodies = Entries(context, "Bodies", "BodiesData");
    if (!bodies)
        return Fail(bodies.error());
    // Each body its own stance: slim, broad, quick, armoured, machine-headed.
    constexpr std::array<std::pair<float, float>, 5> kBuilds{
        {{1.0f, 1.0f}, {1.35f, 0.9f}, {0.82f, 1.0f}, {1.18f, 1.12f}, {1.05f, 0.8f}}};
    for (std::size_t i = 0; i < bodies->size(); ++i) {
        const auto [build, head] = kBuilds[i % kBuilds.size()];
        pictures.push_back(
            {ItemPictureName("body", i), Figure(200, 200, 120, build, head, Hex("#C8D2EA")), 0});
    }

    // The inline picture sheet of money labels: the coin is entry 0 ("<sprite=0>").
    const Picture coin = Coin(128);
    if (Result<> w = out.Write("ui/screens/coins.png", EncodePng(coin)); !w)
        return Fail(w.error());
    if (Result<> w = out.Write(
            "ui/screens/coins.json",
            R"({"image": "ui/screens/coins.png", "sprites": [{"name": "coin", "rect": [0, 0, 128, 128]}]})"
            "\n");
        !w)
        return Fail(w.error());

    for (const NamedPicture& p : pictures) {
        if (Result<> w = out.Write(p.name + ".png", EncodePng(p.picture)); !w)
            return Fail(w.error());
        if (Result<> w = out.Write(p.name + ".json", SpriteJson(p.name, p.picture, p.border)); !w)
            return Fail(w.error());
    }
    return std::to_string(pictures.size()) + " pictures";
}

}  // namespace sd::bake

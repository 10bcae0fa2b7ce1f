#include "TutorStage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "AnimStage.h"
#include "BodyBuilder.h"
#include "platform/video/VideoWriter.h"

namespace sd::bake {
namespace {

using Json = nlohmann::json;

constexpr int kSize = 360;
constexpr int kFps = 30;
constexpr int kFrames = 90;  // three seconds
// The fighter fills the upper two thirds; the joystick the lower third.
constexpr float kStageBottom = 240.0f;
constexpr float kPixelsPerMetre = 80.0f;
// The clips every tutorial pose comes from, by their recipe keys.
constexpr const char* kClipKeys[] = {"RunForward", "Jump_0", "single/Idle", "single/Attack_0"};

// The recipe name of body 0 in the bodies catalogue.
Result<std::string> FirstBody(const BakeContext& context) {
    const std::filesystem::path file = context.content / "catalogue" / "Bodies.json";
    Result<Json> doc = ReadJsonFile(file);
    if (!doc)
        return Fail(doc.error());
    const Json* list = nullptr;
    if (doc->is_object() && doc->contains("fields") && (*doc)["fields"].is_object() &&
        (*doc)["fields"].contains("BodiesData"))
        list = &(*doc)["fields"]["BodiesData"];
    if (!list || !list->is_array() || list->empty() || !(*list)[0].is_object() ||
        !(*list)[0].contains("Name") || !(*list)[0]["Name"].is_string())
        return Fail(file.string() + ": fields.BodiesData[0].Name: not a name");
    const std::string name = (*list)[0]["Name"];
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos)
        return Fail(file.string() + ": fields.BodiesData[0].Name: not a body name");
    return name;
}

// A baked clip as rotations per frame for each canonical bone, in kCanonicalBones order.
struct Clip {
    int frames = 1;  // the frame count; frame `frames` is the clip's end
    std::vector<std::vector<Quat>> bones;

    [[nodiscard]] Quat At(std::size_t bone, int frame) const {
        const auto& curve = bones[bone];
        return curve[static_cast<std::size_t>(std::clamp(frame, 0, frames))];
    }
};

Clip ReadClip(const nlohmann::ordered_json& baked) {
    Clip clip;
    for (const auto& curve : baked["curves"]) {
        std::vector<Quat> q;
        for (const auto& k : curve["rotation"])
            q.emplace_back(k[4].get<float>(), k[1].get<float>(), k[2].get<float>(),
                           k[3].get<float>());
        clip.bones.push_back(std::move(q));
    }
    clip.frames = clip.bones.empty() ? 0 : static_cast<int>(clip.bones[0].size()) - 1;
    return clip;
}

// One pose of the figure: every bone's turn, where the hips stand and which way it faces.
struct Pose {
    std::vector<Quat> turns;
    float x = 0.0f, lift = 0.0f;
    float yaw = 90.0f;  // degrees about up; 90 faces right along the line
};

Pose Sample(const Clip& clip, int frame) {
    Pose p;
    for (std::size_t b = 0; b < clip.bones.size(); ++b) p.turns.push_back(clip.At(b, frame));
    return p;
}

void Blend(Pose& a, const Pose& b, float t) {
    for (std::size_t i = 0; i < a.turns.size() && i < b.turns.size(); ++i)
        a.turns[i] = glm::slerp(a.turns[i], b.turns[i], t);
}

float Smooth(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v * v * (3.0f - 2.0f * v);
}

// The idle loop played a whole number of times over the clip, so the clip ends where it began.
Pose IdleAt(const Clip& idle, int f) {
    const int rounds = std::max(1, static_cast<int>(std::lround(kFrames / double(idle.frames))));
    const int frame = static_cast<int>(std::lround(double(f) * idle.frames * rounds / kFrames));
    return Sample(idle, frame % std::max(1, idle.frames));
}

// How far round the run the move clip is, 0..1: it starts a quarter round in, mid-line and
// running right, so the loop closes in the middle of a stride rather than in a turn.
float RunPhase(int f) {
    const float s = float(f) / kFrames + 0.25f;
    return s >= 1.0f ? s - 1.0f : s;
}

// A clip of its own played once from `start`, blended in and out of the idle over a few frames.
Pose OnceOverIdle(const Clip& idle, const Clip& once, int start, int f) {
    Pose p = IdleAt(idle, f);
    const int local = f - start;
    if (local < 0 || local > once.frames)
        return p;
    constexpr float kBlend = 4.0f;
    const float w =
        std::min(Smooth(float(local) / kBlend), Smooth(float(once.frames - local) / kBlend));
    Blend(p, Sample(once, local), w);
    return p;
}

struct Image {
    std::vector<float> rgb = std::vector<float>(kSize * kSize * 3);
    std::vector<float> depth = std::vector<float>(kSize * kSize);

    void Fill(int x, int y, Vec3 c) {
        const std::size_t i = static_cast<std::size_t>(y * kSize + x) * 3;
        rgb[i] = c.x;
        rgb[i + 1] = c.y;
        rgb[i + 2] = c.z;
    }
    [[nodiscard]] Vec3 At(int x, int y) const {
        const std::size_t i = static_cast<std::size_t>(y * kSize + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The figure's skeleton and skin, ready to pose.
struct Figure {
    BodyModel body;
    std::vector<int> skinOf;   // body bone -> mesh bone slot (-1: none)
    std::vector<int> canonOf;  // body bone -> canonical index (-1: a chain bone, never turned)
    int hand = -1;
};

// World matrices of every body bone for a pose: each bone turns in its own axes, which in the
// T-pose are the figure's.
std::vector<Mat4> PoseBones(const Figure& fig, const Pose& pose) {
    const auto& bones = fig.body.bones;
    std::vector<Mat4> world(bones.size());
    const Mat4 place = glm::translate(Mat4(1.0f), Vec3(pose.x, pose.lift, 0.0f)) *
                       glm::mat4_cast(glm::angleAxis(pose.yaw * math::Deg2Rad, math::Up));
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const int parent = bones[i].parent;
        const Vec3 offset =
            parent < 0 ? bones[i].position
                       : bones[i].position - bones[static_cast<std::size_t>(parent)].position;
        Quat turn = math::Identity;
        if (fig.canonOf[i] >= 0 && static_cast<std::size_t>(fig.canonOf[i]) < pose.turns.size())
            turn = pose.turns[static_cast<std::size_t>(fig.canonOf[i])];
        const Mat4 local = glm::translate(Mat4(1.0f), offset) * glm::mat4_cast(turn);
        world[i] = (parent < 0 ? place : world[static_cast<std::size_t>(parent)]) * local;
    }
    return world;
}

// Figure space to picture: side on, the line across the picture, the floor near the stage's foot.
Vec3 ToScreen(Vec3 p) {
    return {kSize * 0.5f + p.x * kPixelsPerMetre, kStageBottom - 22.0f - p.y * kPixelsPerMetre,
            p.z};
}

void Triangle(Image& img, Vec3 a, Vec3 b, Vec3 c, Vec3 colour) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(kSize - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(kSize - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-6f)
        return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            // Nearer the camera (which looks along +Z from in front of the line) is lower z.
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            float& d = img.depth[static_cast<std::size_t>(y * kSize + x)];
            if (z >= d)
                continue;
            d = z;
            img.Fill(x, y, colour);
        }
}

void DrawFigure(Image& img, const Figure& fig, const Pose& pose) {
    const std::vector<Mat4> world = PoseBones(fig, pose);
    const model::FlatMesh& mesh = fig.body.mesh;
    std::vector<Mat4> skin(mesh.bindposes.size(), Mat4(1.0f));
    for (std::size_t i = 0; i < fig.skinOf.size(); ++i)
        if (fig.skinOf[i] >= 0)
            skin[static_cast<std::size_t>(fig.skinOf[i])] =
                world[i] * mesh.bindposes[static_cast<std::size_t>(fig.skinOf[i])];
    std::vector<Vec3> pos(mesh.positions.size());
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        Vec4 p(0.0f);
        const auto& bw = mesh.boneWeights[v];
        for (int k = 0; k < 4; ++k)
            if (bw.weight[k] > 0.0f && bw.index[k] < skin.size())
                p += bw.weight[k] * (skin[bw.index[k]] * Vec4(mesh.positions[v], 1.0f));
        pos[v] = Vec3(p);
    }
    // The levels' key light: from above, in front and to the camera's left, with a soft fill.
    const Vec3 light = glm::normalize(Vec3(-0.4f, 0.8f, -0.45f));
    for (const auto& sub : mesh.submeshes)
        for (std::size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vec3 a = pos[sub[t]], b = pos[sub[t + 1]], c = pos[sub[t + 2]];
            Vec3 n = glm::cross(b - a, c - a);
            const float len = glm::length(n);
            if (len < 1e-12f)
                continue;
            n /= len;
            const float lit = 0.35f + 0.65f * std::abs(glm::dot(n, light));
            Vec3 colour(0.8f);
            if (!mesh.colors.empty())
                colour = (Vec3(mesh.colors[sub[t]]) + Vec3(mesh.colors[sub[t + 1]]) +
                          Vec3(mesh.colors[sub[t + 2]])) /
                         3.0f;
            Triangle(img, ToScreen(a), ToScreen(b), ToScreen(c), colour * lit);
        }
    // The saber: its hilt in the right fist, the blade out of the thumb side (forward in the
    // T-pose), its glowing core drawn over the figure where it stands nearer.
    if (fig.hand < 0)
        return;
    const Mat4& hand = world[static_cast<std::size_t>(fig.hand)];
    const Vec3 grip = Vec3(hand * Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const Vec3 along = glm::normalize(Vec3(hand * Vec4(0.0f, 0.0f, 1.0f, 0.0f)));
    const Vec3 hs = ToScreen(grip - along * 0.12f), bs = ToScreen(grip + along * 0.1f),
               ts = ToScreen(grip + along * 1.0f);
    const Vec3 blade(0.25f, 0.8f, 1.0f);
    const int x0 = std::max(0, int(std::min(hs.x, ts.x)) - 12),
              x1 = std::min(kSize - 1, int(std::max(hs.x, ts.x)) + 12);
    const int y0 = std::max(0, int(std::min(hs.y, ts.y)) - 12),
              y1 = std::min(kSize - 1, int(std::max(hs.y, ts.y)) + 12);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            auto dist = [&](Vec3 a3, Vec3 b3, float& along01) {
                const Vec2 a(a3), b(b3), d = b - a;
                along01 =
                    std::clamp(glm::dot(p - a, d) / std::max(glm::dot(d, d), 1e-6f), 0.0f, 1.0f);
                return glm::length(a + d * along01 - p);
            };
            float u = 0.0f;
            const float dh = dist(hs, bs, u);
            const float zh = hs.z + (bs.z - hs.z) * u;
            float& d = img.depth[static_cast<std::size_t>(y * kSize + x)];
            if (dh < 2.2f && zh < d) {
                img.Fill(x, y, Vec3(0.55f, 0.55f, 0.6f));
                continue;
            }
            const float db = dist(bs, ts, u);
            const float zb = bs.z + (ts.z - bs.z) * u;
            if (db < 2.0f && zb < d)
                img.Fill(x, y, Vec3(0.95f, 1.0f, 1.0f));
            else if (db < 9.0f)
                img.Fill(x, y, glm::mix(img.At(x, y), blade, 0.7f * (1.0f - db / 9.0f)));
        }
}

// The joystick's gesture for a frame: where the knob sits from the base's centre (pixels, y
// down), whether the thumb rests on it, and how far the tap's ripple has grown (0: none).
struct Gesture {
    Vec2 knob{0.0f};
    bool thumbDown = true;
    float ripple = 0.0f;
};

void DrawPad(Image& img, const Gesture& g) {
    const Vec2 base(kSize * 0.5f, 300.0f);
    const Vec2 knob = base + g.knob;
    // The thumb: a rounded capsule reaching up from the lower right, its tip on the knob, lifted
    // (further off, paler) between taps.
    const Vec2 tip = knob + (g.thumbDown ? Vec2(4.0f, 6.0f) : Vec2(22.0f, 26.0f));
    const Vec2 root = tip + Vec2(70.0f, 90.0f);
    for (int y = static_cast<int>(kStageBottom); y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            Vec3 c = img.At(x, y);
            const float db = glm::length(p - base);
            if (db < 52.0f)
                c = glm::mix(c, Vec3(0.9f), db > 48.0f ? 0.55f : 0.18f);
            if (g.ripple > 0.0f) {
                const float r = 20.0f + 45.0f * g.ripple;
                const float ring = std::abs(glm::length(p - knob) - r);
                if (ring < 3.0f)
                    c = glm::mix(c, Vec3(1.0f), (1.0f - g.ripple) * (1.0f - ring / 3.0f));
            }
            const float dk = glm::length(p - knob);
            if (dk < 24.0f)
                c = glm::mix(c, Vec3(0.95f), dk > 21.0f ? 0.95f : 0.6f);
            const Vec2 d = root - tip;
            const float u = std::clamp(glm::dot(p - tip, d) / glm::dot(d, d), 0.0f, 1.0f);
            const float dt = glm::length(tip + d * u - p);
            if (dt < 17.0f)
                c = dt > 15.0f
                        ? Vec3(0.35f, 0.22f, 0.16f)
                        : (g.thumbDown ? Vec3(0.93f, 0.74f, 0.6f) : Vec3(0.97f, 0.86f, 0.78f));
            // A still dark rim along the foot of the strip, under the thumb.
            if (y >= kSize - 24)
                c = Vec3(0.05f, 0.06f, 0.08f);
            img.Fill(x, y, c);
        }
}

// The level's backdrop: a dusk sky over the floor of the fight line, the pad's strip below.
void Backdrop(Image& img) {
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float v = float(y) / kSize;
            Vec3 c = y < kStageBottom - 22.0f
                         ? glm::mix(Vec3(0.16f, 0.2f, 0.34f), Vec3(0.36f, 0.3f, 0.38f), v * 1.4f)
                     : y < kStageBottom ? Vec3(0.24f, 0.22f, 0.24f)
                                        : Vec3(0.08f, 0.09f, 0.12f);
            img.Fill(x, y, c);
        }
    std::fill(img.depth.begin(), img.depth.end(), std::numeric_limits<float>::max());
}

struct ClipPlan {
    const char* file;
    // Pose and gesture of frame f.
    std::function<Pose(int)> pose;
    std::function<Gesture(int)> gesture;
};

Result<> WriteClip(const std::filesystem::path& file, const Figure& fig, const ClipPlan& plan) {
    VideoWriter writer;
    if (Result<> opened = writer.Open(file, kSize, kSize, kFps, VideoCodec::H264); !opened)
        return opened;
    Image img;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4));
    for (int f = 0; f < kFrames; ++f) {
        Backdrop(img);
        DrawFigure(img, fig, plan.pose(f));
        DrawPad(img, plan.gesture(f));
        for (std::size_t i = 0, n = static_cast<std::size_t>(kSize * kSize); i < n; ++i) {
            for (std::size_t k = 0; k < 3; ++k)
                rgba[i * 4 + k] = static_cast<std::uint8_t>(
                    std::clamp(img.rgb[i * 3 + k] * 255.0f + 0.5f, 0.0f, 255.0f));
            rgba[i * 4 + 3] = 255;
        }
        if (!writer.AddFrame(rgba.data()))
            return Fail("a picture could not be encoded");
    }
    if (!writer.Finish())
        return Fail("the file could not be finished");
    return Ok();
}

}  // namespace

std::vector<StageInput> TutorStage::Inputs(const BakeContext& context) const {
    std::vector<StageInput> inputs{
        {"content/catalogue/Bodies.json", context.content / "catalogue" / "Bodies.json"},
        {"content/anim/poses.json", context.content / "anim" / "poses.json"}};
    if (Result<std::string> body = FirstBody(context))
        inputs.push_back(
            {"content/bodies/" + *body + ".json", context.content / "bodies" / (*body + ".json")});
    for (const char* key : kClipKeys)
        inputs.push_back({std::string("content/anim/keys/") + key + ".json",
                          context.content / "anim" / "keys" / (std::string(key) + ".json")});
    return inputs;
}

Result<std::string> TutorStage::Run(const BakeContext& context, StageOutput& out) {
    Result<std::string> bodyName = FirstBody(context);
    if (!bodyName)
        return Fail(bodyName.error());
    const std::filesystem::path recipeFile = context.content / "bodies" / (*bodyName + ".json");
    Result<Json> recipeDoc = ReadJsonFile(recipeFile);
    if (!recipeDoc)
        return Fail(recipeDoc.error());
    Result<BodyRecipe> recipe = ParseBodyRecipe(*recipeDoc, recipeFile.string());
    if (!recipe)
        return Fail(recipe.error());
    Result<BodyModel> body = BuildBody(*recipe);
    if (!body)
        return Fail(recipeFile.string() + ": " + body.error());

    const std::filesystem::path posesFile = context.content / "anim" / "poses.json";
    Result<Json> posesDoc = ReadJsonFile(posesFile);
    if (!posesDoc)
        return Fail(posesDoc.error());
    Result<PoseLibrary> poses = ParsePoses(*posesDoc, posesFile.string());
    if (!poses)
        return Fail(poses.error());
    std::map<std::string, Json> docs;
    for (const char* key : kClipKeys) {
        Result<Json> doc =
            ReadJsonFile(context.content / "anim" / "keys" / (std::string(key) + ".json"));
        if (!doc)
            return Fail(doc.error());
        docs[key] = std::move(*doc);
    }
    auto load = [&](const std::string& key) -> const Json* {
        auto it = docs.find(key);
        return it == docs.end() ? nullptr : &it->second;
    };
    std::map<std::string, Clip> clips;
    for (const char* key : kClipKeys) {
        const std::string file = "content/anim/keys/" + std::string(key) + ".json";
        Result<ClipRecipe> clip = ParseClipRecipe(docs[key], file, *poses, load);
        if (!clip)
            return Fail(clip.error());
        clips[key] = ReadClip(SampleClip(*clip));
        if (clips[key].bones.size() != kCanonicalBones.size() || clips[key].frames < 1)
            return Fail(file + ": not a clip of every bone");
    }

    Figure fig;
    fig.body = std::move(*body);
    for (const BodyBone& bone : fig.body.bones) {
        const auto slot =
            std::find(fig.body.mesh.boneNames.begin(), fig.body.mesh.boneNames.end(), bone.name);
        fig.skinOf.push_back(slot == fig.body.mesh.boneNames.end()
                                 ? -1
                                 : static_cast<int>(slot - fig.body.mesh.boneNames.begin()));
        const auto canon = std::find_if(kCanonicalBones.begin(), kCanonicalBones.end(),
                                        [&](const char* c) { return bone.name == c; });
        fig.canonOf.push_back(canon == kCanonicalBones.end()
                                  ? -1
                                  : static_cast<int>(canon - kCanonicalBones.begin()));
    }
    fig.hand = fig.body.Find("Hand_R");

    const Clip& run = clips["RunForward"];
    const Clip& jump = clips["Jump_0"];
    const Clip& idle = clips["single/Idle"];
    const Clip& attack = clips["single/Attack_0"];

    // Runs right, turns, runs back left and turns again: the run loop a whole number of times.
    auto movePose = [&](int f) {
        const int rounds = std::max(1, static_cast<int>(std::lround(kFrames / double(run.frames))));
        Pose p =
            Sample(run, static_cast<int>(std::lround(double(f) * run.frames * rounds / kFrames)) %
                            run.frames);
        const float s = RunPhase(f);
        const float reach = 1.1f;
        // Along the line and back on a smooth curve; the turn comes where it slows.
        p.x = -reach * std::cos(s * 2.0f * 3.14159265f);
        p.yaw = std::sin(s * 2.0f * 3.14159265f) >= 0.0f ? 90.0f : -90.0f;
        const float turnWidth = 0.06f;
        auto turnNear = [&](float at, float from, float to) {
            float d = s - at;
            if (d > 0.5f)
                d -= 1.0f;
            if (d < -0.5f)
                d += 1.0f;
            if (std::abs(d) < turnWidth)
                p.yaw = from + (to - from) * Smooth((d + turnWidth) / (2 * turnWidth));
        };
        turnNear(0.5f, 90.0f, -90.0f);
        turnNear(0.0f, -90.0f, 90.0f);
        return p;
    };
    auto moveGesture = [&](int f) {
        Gesture g;
        const float push = 40.0f;
        const float s = RunPhase(f);
        g.knob.x = std::sin(s * 2.0f * 3.14159265f) >= 0.0f ? push : -push;
        // The knob swings across while the fighter turns.
        const float d = s < 0.25f ? s : s < 0.75f ? s - 0.5f : s - 1.0f;
        if (std::abs(d) < 0.06f)
            g.knob.x = (s > 0.25f && s < 0.75f ? -push : push) * std::sin(d / 0.06f * 1.5708f);
        return g;
    };
    constexpr int kJumpStart = 24;
    auto jumpPose = [&](int f) {
        Pose p = OnceOverIdle(idle, jump, kJumpStart, f);
        const int local = f - kJumpStart;
        if (local > 4 && local < jump.frames - 4) {
            // Off the floor between the crouch and the landing, on a parabola.
            const float u = float(local - 4) / float(jump.frames - 8);
            p.lift = 4.0f * 0.3f * u * (1.0f - u);
        }
        return p;
    };
    auto jumpGesture = [&](int f) {
        Gesture g;
        const int local = f - kJumpStart + 6;
        if (local >= 0 && local < 20)
            g.knob.y = -40.0f * std::sin(std::min(1.0f, float(local) / 6.0f) * 1.5708f) *
                       (local > 14 ? float(20 - local) / 6.0f : 1.0f);
        return g;
    };
    constexpr int kSwingStart = 30;
    auto attackPose = [&](int f) {
        Pose p = OnceOverIdle(idle, attack, kSwingStart, f);
        p.x = -0.3f;
        return p;
    };
    auto attackGesture = [&](int f) {
        Gesture g;
        const int local = f - kSwingStart + 4;
        g.thumbDown = !(local >= 0 && local < 16);
        if (local >= 0 && local < 18)
            g.ripple = float(local) / 18.0f;
        return g;
    };
    const ClipPlan plans[] = {{"video/tutor_move.mp4", movePose, moveGesture},
                              {"video/tutor_jump.mp4", jumpPose, jumpGesture},
                              {"video/tutor_attack.mp4", attackPose, attackGesture}};
    for (const ClipPlan& plan : plans) {
        if (Result<> written = WriteClip(out.Reserve(plan.file), fig, plan); !written)
            return Fail(std::string(plan.file) + ": " + written.error());
    }
    return "3 clips of " + *bodyName;
}

}  // namespace sd::bake

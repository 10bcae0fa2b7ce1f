// The rig template of a baked body: everything of a fighter that the engine alone knows how to
// run. The fighter templates instance it and add the fighting on top.

#include <cmath>
#include <functional>

#include "BodyBuilder.h"

namespace sd::bake {
namespace {

using Json = nlohmann::ordered_json;

// Four decimals are a tenth of a millimetre: plenty, and the files stay readable.
double Round(float v) {
    const double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}
Json Vec(const Vec3& v) {
    return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

// A human's range of movement per bone: the twist runs along the bone, the first swing about
// `swingAxis`, the second about the third axis.
struct Limits {
    Vec3 axis, swingAxis;
    float lowTwist, highTwist, swing1, swing2;
};

Limits LimitsOf(const std::string& bone) {
    auto is = [&](const char* prefix) { return bone.rfind(prefix, 0) == 0; };
    const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    if (is("Spine"))
        return {Y, X, -20, 20, 30, 20};
    if (is("Chest"))
        return {Y, X, -20, 20, 25, 15};
    if (is("Neck"))
        return {Y, X, -30, 30, 30, 20};
    if (is("Head"))
        return {Y, X, -40, 40, 35, 25};
    if (is("Shoulder"))
        return {X, Z, -10, 10, 15, 15};
    if (is("UpperArm"))
        return {X, Z, -60, 60, 85, 80};
    if (is("LowerArm"))  // the elbow folds about the vertical axis, forward
        return {X, Z, -60, 60, 10, 140};
    if (is("Hand"))
        return {X, Z, -20, 20, 70, 30};
    if (is("UpperLeg"))
        return {Y, X, -30, 30, 85, 40};
    if (is("LowerLeg"))  // the knee folds about X
        return {Y, Z, -10, 10, 5, 130};
    return {Y, X, -15, 15, 40, 20};  // feet
}

bool IsLeg(const std::string& bone) {
    return bone == "Hips" || bone.rfind("UpperLeg", 0) == 0 || bone.rfind("LowerLeg", 0) == 0 ||
           bone.rfind("Foot", 0) == 0;
}

}  // namespace

Json RigTemplate(const BodyModel& body, const std::string& modelPath) {
    // Object ids: 1 root, 2 "Model", 3 "Body", 100 + i bone i, 200 + i its rigid body,
    // 300/301 the hand slots.
    const auto boneId = [](std::size_t i) { return static_cast<int>(100 + i); };
    std::vector<const RagdollPart*> partOf(body.bones.size(), nullptr);
    for (const RagdollPart& p : body.ragdoll) partOf[static_cast<std::size_t>(p.bone)] = &p;

    std::vector<Json> objects(body.bones.size());
    for (std::size_t i = 0; i < body.bones.size(); ++i) {
        const BodyBone& b = body.bones[i];
        Json o;
        o["id"] = boneId(i);
        o["name"] = b.name;
        o["layer"] = "Ragdoll";
        if (IsLeg(b.name))
            o["tag"] = "Leg";
        const Vec3 local =
            b.parent < 0 ? b.position
                         : b.position - body.bones[static_cast<std::size_t>(b.parent)].position;
        o["transform"] = {{"position", Vec(local)}};
        Json components = Json::array();
        if (const RagdollPart* p = partOf[i]) {
            components.push_back({{"id", static_cast<int>(200 + i)},
                                  {"type", "Rigidbody"},
                                  {"fields",
                                   {{"mass", Round(p->mass)},
                                    {"drag", 0.3},
                                    {"angularDrag", 3.0},
                                    {"isKinematic", true}}}});
            Json collider;
            switch (p->shape) {
                case RagdollPart::Shape::Box:
                    collider = {{"type", "BoxCollider"},
                                {"fields", {{"centre", Vec(p->centre)}, {"size", Vec(p->size)}}}};
                    break;
                case RagdollPart::Shape::Sphere:
                    collider = {
                        {"type", "SphereCollider"},
                        {"fields", {{"centre", Vec(p->centre)}, {"radius", Round(p->radius)}}}};
                    break;
                case RagdollPart::Shape::Capsule:
                    collider = {{"type", "CapsuleCollider"},
                                {"fields",
                                 {{"centre", Vec(p->centre)},
                                  {"radius", Round(p->radius)},
                                  {"height", Round(p->height)},
                                  {"direction", p->direction}}}};
                    break;
            }
            components.push_back(collider);
            // Joined to the nearest bone above that has a body of its own.
            int up = b.parent;
            while (up >= 0 && !partOf[static_cast<std::size_t>(up)])
                up = body.bones[static_cast<std::size_t>(up)].parent;
            if (up >= 0) {
                const Limits l = LimitsOf(b.name);
                components.push_back(
                    {{"type", "CharacterJoint"},
                     {"fields",
                      {{"connectedBody",
                        {{"ref", static_cast<int>(200 + static_cast<std::size_t>(up))}}},
                       {"axis", Vec(l.axis)},
                       {"swingAxis", Vec(l.swingAxis)},
                       {"lowTwistLimit", l.lowTwist},
                       {"highTwistLimit", l.highTwist},
                       {"swing1Limit", l.swing1},
                       {"swing2Limit", l.swing2}}}});
            }
        }
        if (!components.empty())
            o["components"] = components;
        objects[i] = std::move(o);
    }
    std::vector<std::vector<Json>> slots(body.bones.size());
    // The saber sits in the fist with its +Y out of the thumb side: forward in the T-pose.
    for (const char* side : {"R", "L"}) {
        const int hand = body.Find(std::string("Hand_") + side);
        if (hand < 0)
            continue;
        const float x = side[0] == 'R' ? 1.0f : -1.0f;
        const float s = body.bones[static_cast<std::size_t>(hand)].position.y / 1.45f;
        Json slot = {{"id", side[0] == 'R' ? 300 : 301},
                     {"name", std::string("HandSlot_") + side},
                     {"transform",
                      {{"position", Vec(Vec3(0.065f * s * x, 0.0f, 0.0f))},
                       {"rotation", Json::array({90, 0, 0})}}}};
        slots[static_cast<std::size_t>(hand)].push_back(std::move(slot));
    }
    // A bone with its children, in skeleton order (depth is the skeleton's: a few levels).
    std::function<Json(std::size_t)> build = [&](std::size_t i) {
        Json o = objects[i];
        Json children = Json::array();
        for (std::size_t c = 0; c < body.bones.size(); ++c)
            if (body.bones[c].parent == static_cast<int>(i))
                children.push_back(build(c));
        for (Json& slot : slots[i]) children.push_back(std::move(slot));
        if (!children.empty())
            o["children"] = std::move(children);
        return o;
    };
    Json hips = build(0);

    Json bones = Json::array();
    for (std::size_t i = 0; i < body.bones.size(); ++i) bones.push_back({{"ref", boneId(i)}});
    Json bodyObject = {
        {"id", 3},
        {"name", "Body"},
        {"components",
         Json::array({{{"type", "SkinnedMeshRenderer"},
                       {"fields",
                        {{"sharedMesh", modelPath},
                         {"sharedMaterials", Json::array({"materials/skins/Tutor.json"})},
                         {"bones", bones},
                         {"rootBone", {{"ref", 100}}}}}}})}};
    Json modelObject = {
        {"id", 2},
        {"name", "Model"},
        {"components",
         Json::array({{{"type", "Animator"},
                       {"fields", {{"controller", "anim/Fighter.controller.json"}}}}})},
        {"children", Json::array({bodyObject, hips})}};
    Json root = {{"id", 1},
                 {"name", body.name},
                 {"layer", "Character"},
                 {"children", Json::array({modelObject})}};
    return Json{{"objects", Json::array({root})}};
}

}  // namespace sd::bake

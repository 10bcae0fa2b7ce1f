#pragma once
// The fighters' bodies, made from recipes (content/bodies/<Name>.json): a skeleton in T-pose
// facing +Z with the soles on y = 0, one closed skinned shell drawn around it, and the fitted
// ragdoll parts the rig template gives each bone.
//
// A recipe sets the figure's proportions, its gear (extra shapes in their own colours, each
// carried by one bone) and its chains (ponytail, scarf, cape: a run of bones hanging from a body
// bone, swung by the spring bones). The shell is the surface of the smooth union of every shape,
// so it is one closed piece whatever the gear; vertex colours carry the gear's colours and white
// where the skin colour shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"
#include "platform/math/Math.h"
#include "platform/model/FlatMesh.h"

namespace sd::bake {

/// The bones every body has, in skin order; chains follow them.
extern const std::array<const char*, 21> kCanonicalBones;

/// A shape of a figure: an ellipsoid, a rounded box or a tapered capsule, carried by `bone`.
/// Positions are metres from the bone, in the figure's axes (+X right, +Y up, +Z forward).
struct BodyShape {
    enum class Kind { Ellipsoid, Box, Capsule } kind = Kind::Ellipsoid;
    std::string bone;
    Vec3 centre{0.0f};  // ellipsoid, box
    Vec3 size{0.1f};    // ellipsoid: radii; box: edge lengths
    Vec3 from{0.0f}, to{0.0f};
    float radius = 0.05f, radiusTo = 0.05f;  // capsule
    float rounding = 0.01f;                  // box corners
    Vec4 color{1.0f};
    /// Smoothing with the figure: 0 for gear that sits on it with a crease.
    float blend = 0.0f;
};

/// A run of bones hanging from a body bone: `points` (metres from the parent bone) are the
/// joints, one bone from each point to the next.
struct BodyChain {
    std::string name;    // bones "<name>_1", "<name>_2", ...
    std::string parent;  // a canonical bone
    std::vector<Vec3> points;
    float radius = 0.04f, radiusEnd = 0.02f;
    /// Flat chains (scarf, cape) are boxes this thick along Z; 0: round.
    float thickness = 0.0f;
    /// Width of a flat chain across X.
    float width = 0.0f;
    Vec4 color{1.0f};
};

struct BodyRecipe {
    std::string name;
    float height = 1.8f;
    // Half widths and depths of the trunk; radii of the limbs.
    float shoulderWidth = 0.19f, hipWidth = 0.1f;
    Vec2 chest{0.17f, 0.11f}, waist{0.14f, 0.095f}, pelvis{0.16f, 0.105f};
    float arm = 0.05f, forearm = 0.042f, hand = 0.045f;
    float thigh = 0.078f, calf = 0.056f, neck = 0.05f, head = 0.11f;
    Vec4 skin{1.0f};
    std::vector<BodyShape> gear;
    std::vector<BodyChain> chains;
    /// Edge of the sampling grid, metres: sets how many triangles the shell has.
    float cell = 0.03f;
};

/// Reads a recipe; fails with "<file>: <field path>: <what>".
Result<BodyRecipe> ParseBodyRecipe(const nlohmann::json& doc, const std::string& file);

/// One bone of a built body.
struct BodyBone {
    std::string name;
    int parent = -1;           // index into BodyModel::bones; -1 for "Hips"
    Vec3 position{0.0f};       // figure space, T-pose
    Vec3 end{0.0f};            // the far end of the bone's segment
    bool chain = false;        // hangs in a chain (no ragdoll part)
    std::size_t vertices = 0;  // vertices it carries most
};

/// A bone's ragdoll part, in the bone's own space (bones are not turned in the T-pose).
struct RagdollPart {
    int bone = -1;
    enum class Shape { Box, Capsule, Sphere } shape = Shape::Box;
    Vec3 centre{0.0f};
    Vec3 size{0.0f};  // box
    float radius = 0.0f, height = 0.0f;
    int direction = 1;
    float mass = 0.0f;
};

struct BodyModel {
    std::string name;
    std::vector<BodyBone> bones;
    /// The shell in the engine's axes: positions, normals, colours, UV 0, four sorted weights
    /// per vertex, one bind pose per bone; `boneWorld` and `boneNames` are set.
    model::FlatMesh mesh;
    std::vector<RagdollPart> ragdoll;

    [[nodiscard]] int Find(const std::string& bone) const;
};

/// Total ragdoll mass, kilograms.
inline constexpr float kRagdollMass = 70.0f;

/// Builds the body of a recipe. Fails when the shell comes out outside 5,000 to 15,000
/// triangles or a bone carries no vertex (the recipe's cell or shapes must change).
Result<BodyModel> BuildBody(const BodyRecipe& recipe);

/// The body's shell written as binary glTF, in the file's axes (see model::ReadModel).
Result<> WriteBodyModel(const BodyModel& body, const std::string& path);

/// The rig template of a body (templates/bodies/<Name>.json): "Model" with its Animator, "Body"
/// with the skinned shell, the bones with their ragdoll parts and joints, the hand slots.
nlohmann::ordered_json RigTemplate(const BodyModel& body, const std::string& modelPath);

}  // namespace sd::bake

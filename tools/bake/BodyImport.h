#pragma once
// A player's own fighter: a skinned glTF model and a map naming which of its joints are the
// game's bones.
//
//   saberduel-bake check-body MODEL.glb --map MAP.json
//   saberduel-bake import-body MODEL.glb --map MAP.json [--content DIR]
//
// MAP.json: {"name": "Robot", "height": 1.8, "bones": {"Hips": "pelvis", ...},
//            "chains": [{"name": "Tail", "bones": ["tail_01", "tail_02"]}]}
// Every body bone but the shoulders and toes must be mapped, each joint at most once. The
// model must carry a skin, weight every vertex and stay within kMaxImportTriangles; an open
// mesh is only warned about (the slicer caps what it cuts, not what was never closed).
//
// check-body reports the mapping, weights, open edges, height and rest pose. import-body does
// the same checks and then copies the model and map to content/bodies/user/, appends the body
// to catalogue/Bodies.json and puts the body first among the rewards (catalogue/Rewards.json),
// so the next won level unlocks it. Any fault: one line, exit 2, nothing written.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace sd::bake {

inline constexpr std::size_t kMaxImportTriangles = 200000;

/// A chain of the model's joints the spring bones swing (a tail, a scarf).
struct ImportChain {
    std::string name;
    std::vector<std::string> joints;
};

struct BodyMap {
    std::string name;
    float height = 1.8f;                       // metres the fighter stands
    std::map<std::string, std::string> bones;  // body bone -> model joint
    std::vector<ImportChain> chains;
};

/// Reads a map; fails with "<file>: <field path>: <what>".
Result<BodyMap> ParseBodyMap(const nlohmann::json& doc, const std::string& file);

/// What check-body found in a model that passed.
struct BodyCheck {
    std::size_t mapped = 0;  // body bones mapped
    std::size_t folded = 0;  // model joints neither mapped nor in a chain
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    std::size_t openEdges = 0;    // edges with one triangle only
    float modelHeight = 0.0f;     // in the model's own units
    float scale = 1.0f;           // to the map's height in metres
    float armDropDegrees = 0.0f;  // upper arms below the horizontal in the rest pose
};

/// Checks a model against its map; fails with one line naming the file and the fault.
Result<BodyCheck> CheckBody(const std::filesystem::path& model, const std::filesystem::path& map);

/// The report's lines (no warnings: see Warnings).
std::vector<std::string> ReportLines(const BodyCheck& check, const BodyMap& map);
/// Warnings about a model that passed ("MODEL: 12 open edges: ...").
std::vector<std::string> Warnings(const BodyCheck& check, const std::string& model);

/// Copies the checked model and map into `content` and enters the body in the catalogue.
/// Fails, writing nothing, when the body's name is taken or a catalogue file is unreadable.
Result<std::string> ImportBody(const std::filesystem::path& model, const std::filesystem::path& map,
                               const std::filesystem::path& content);

/// The two commands; `args` starts at the command's name. Returns the exit code.
int BodyCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace sd::bake

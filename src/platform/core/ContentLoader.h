#pragma once
/// ContentLoader: builds objects from scene and template data through the type registry.
/// Objects come out dormant (in no scene) with every reference resolved; the caller puts
/// them in a scene, which wakes them in hierarchy order. Bad data logs one error line naming
/// the file, the object path and the field, skips that object or keeps that field's default,
/// and goes on; no content throws out of the loader.
///
/// An object may be an instance of a template, built as if the template's root were written
/// out in its place: {"id": 7, "template": "templates/players/Player_Recruit.json",
/// "transform": {...}, "overrides": [{"path": "Model", "type": "Animator", "fields": {...}}]}.
/// Its own name, tag, layer, active flag and transform replace the template root's; its
/// components and children are added to the root; its id names the root, and "7/HandSlot_R"
/// (the first object of that name inside) or "7/Model/Body" (a path below the root) name
/// objects inside it. The template keeps its own ids; overrides are read with the file's.
/// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"

namespace sd {

class ContentLoader {
public:
    /// How many levels deep `children` may nest; deeper objects are left out with one line.
    static constexpr int kMaxDepth = 10000;
    /// How deep template instances ("template": path) may nest inside each other.
    static constexpr int kMaxTemplateDepth = 16;
    /// How many template instances one file (with the templates inside it) may make.
    static constexpr int kMaxInstances = 4096;

    struct Result {
        std::vector<std::unique_ptr<GameObject>> roots;
        int errors = 0;
        bool parsed = false;  // false when the text was not JSON at all
    };

    /// Builds every object of a document {"objects": [...]}.
    static Result Build(const Json& document, std::string_view file);
    /// Parses text and builds; a parse error is one error line and an empty result.
    static Result BuildFromText(std::string_view text, std::string_view file);
    /// Reads a data asset document {"type": ..., "fields": {...}} into a new object.
    static std::unique_ptr<Object> BuildDataAsset(const Json& document, std::string_view file);
    /// Lets data name layers ("layer": "Character"); the physics layer table sets this.
    /// The resolver returns -1 for an unknown name.
    static void SetLayerResolver(std::function<int(const std::string&)> resolver);
    /// A dormant deep copy of a live hierarchy with references remapped.
    static std::unique_ptr<GameObject> Copy(const GameObject& original);
};

}  // namespace sd

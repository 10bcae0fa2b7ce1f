#pragma once
/// Template: a hierarchy of objects kept as data until it is instantiated. No constructor
/// of its components runs until then. Loaded from a content file like a scene with one root.

#include <nlohmann/json.hpp>

#include <string>

#include "platform/core/Object.h"
#include "platform/core/TypeRegistry.h"

namespace sd {

class Template final : public Object {
public:
    /// The file's data ({"objects": [one root]}).
    Json data;
    /// Where it came from, for error lines.
    std::string path;
};

}  // namespace sd

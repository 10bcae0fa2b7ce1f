#pragma once
// The lower-case extension of a model file's name, without the dot ("glb", "obj"); empty when
// the name has none. The reader and the writer pick the format by it.

#include <algorithm>
#include <cctype>
#include <string>

namespace sd::model::detail {

inline std::string FileExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string e = path.substr(dot + 1);
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e;
}

}  // namespace sd::model::detail

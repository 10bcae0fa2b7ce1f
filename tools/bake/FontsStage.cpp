#include "FontsStage.h"

namespace sd::bake {
namespace {

// Where Debian's fonts-dejavu-core (scripts/deps) puts the faces and their licence, and the
// names they get in the baked folder.
const StageInput kFiles[] = {
    {"fonts/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"fonts/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"fonts/LICENSE", "/usr/share/doc/fonts-dejavu-core/copyright"},
};

}  // namespace

std::vector<StageInput> FontsStage::Inputs(const BakeContext&) const {
    return {std::begin(kFiles), std::end(kFiles)};
}

bool FontsStage::Run(const BakeContext&, StageOutput& out, std::string& summary,
                     std::string& error) {
    for (const StageInput& file : kFiles) {
        std::string bytes;
        if (!ReadFile(file.path, bytes) || bytes.empty()) {
            error =
                file.path.string() + ": cannot be read (scripts/deps installs fonts-dejavu-core)";
            return false;
        }
        // A TrueType file starts with version 1.0; anything else is not the face we expect.
        if (file.key.ends_with(".ttf") && bytes.compare(0, 4, std::string("\0\1\0\0", 4)) != 0) {
            error = file.path.string() + ": not a TrueType font";
            return false;
        }
        if (!out.Write(file.key, bytes, error))
            return false;
    }
    summary = "2 faces and their licence";
    return true;
}

}  // namespace sd::bake

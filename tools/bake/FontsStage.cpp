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

Result<std::string> FontsStage::Run(const BakeContext&, StageOutput& out) {
    for (const StageInput& file : kFiles) {
        Result<std::string> bytes = ReadFile(file.path);
        if (!bytes || bytes->empty())
            return Fail(file.path.string() +
                        ": cannot be read (scripts/deps installs fonts-dejavu-core)");
        // A TrueType file starts with version 1.0; anything else is not the face we expect.
        if (file.key.ends_with(".ttf") && bytes->compare(0, 4, std::string("\0\1\0\0", 4)) != 0)
            return Fail(file.path.string() + ": not a TrueType font");
        if (Result<> written = out.Write(file.key, *bytes); !written)
            return Fail(written.error());
    }
    return std::string("2 faces and their licence");
}

}  // namespace sd::bake

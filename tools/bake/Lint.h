#pragma once
// saberduel-bake --check: reads the whole content tree, hand-written JSON too, and reports each
// fault on one line naming the file, the path to the value and what is wrong
// ("bake: error: content/catalogue/Rewards.json: fields.RewardSteps[3].ItemID: 9 is past the
// 6 colours"). It writes nothing, so the baked output stays as it was.
//
// What it checks:
//   - every .json file parses (and nests at most 128 levels);
//   - every asset path a file names (".json", ".png", ".wav", ".ogg", ".glb", ...) stays inside
//     the asset roots and is found in the content folder, in the baked folder or among the
//     files the bodies and anim stages will make;
//   - reward steps name an item inside its catalogue and never a weapon; every weapon has its
//     animation set (`animOvveride`);
//   - the divisor speeds and times (`wallDownSpeed`, `fakeLoadTime`, `smoothTime`, an anim
//     recipe's `timeScale` and `length`) are above 0;
//   - every body recipe reads and builds a closed shell on the skeleton, and every catalogue
//     body has one; every clip recipe reads.

#include <filesystem>
#include <string>
#include <vector>

namespace sd::bake {

/// The faults of a content tree, one line each ("<file>: <path>: <what>"), in file order.
/// `content` is the authored folder, `baked` the baked one (may not exist yet).
std::vector<std::string> LintContent(const std::filesystem::path& content,
                                     const std::filesystem::path& baked);

}  // namespace sd::bake

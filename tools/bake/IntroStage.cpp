#include "IntroStage.h"

#include "IntroClip.h"

namespace sd::bake {

bool IntroStage::Run(const BakeContext&, StageOutput& out, std::string& summary,
                     std::string& error) {
    const std::filesystem::path file = out.Reserve("video/intro.mkv");
    if (Result<> written = WriteIntroClip(file); !written) {
        error = "video/intro.mkv: " + written.error();
        return false;
    }
    summary = "1 clip";
    return true;
}

}  // namespace sd::bake

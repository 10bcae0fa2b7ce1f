/*
 * Bakes the intro clip by reserving its output path and having WriteIntroClip encode directly into
 * that file.
 */
#include "IntroStage.h"

#include "IntroClip.h"

namespace sd::bake {

Result<std::string> IntroStage::Run(const BakeContext&, StageOutput& out) {
    const std::filesystem::path file = out.Reserve("video/intro.mkv");
    if (Result<> written = WriteIntroClip(file); !written)
        return Fail("video/intro.mkv: " + written.error());
    return std::string("1 clip");
}

}  // namespace sd::bake

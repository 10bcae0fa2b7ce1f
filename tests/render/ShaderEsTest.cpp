// Every shader of the renderer must also compile as GLSL ES 3.00, the phone build's
// language. glslangValidator checks each stage with the ES version line in front.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/detail/Shaders.h"

namespace {

namespace sh = sd::detail::shaders;

struct Stage {
    const char* name;
    const char* source;
    const char* extension;  // glslang picks the stage from it
};

TEST(ShaderEsTest, EveryStageCompilesAsGlslEs300) {
    const Stage stages[] = {
        {"scene", sh::kSceneVertex, "vert"},
        {"scene", sh::kSceneFragment, "frag"},
        {"depth", sh::kDepthFragment, "frag"},
        {"fullscreen", sh::kFullscreenVertex, "vert"},
        {"bright", sh::kBrightFragment, "frag"},
        {"blur", sh::kBlurFragment, "frag"},
        {"composite", sh::kCompositeFragment, "frag"},
        {"overlay", sh::kOverlayVertex, "vert"},
        {"overlay", sh::kOverlayFragment, "frag"},
    };
    auto dir = std::filesystem::temp_directory_path() / ("sd-shaders-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const Stage& s : stages) {
        SCOPED_TRACE(std::string(s.name) + "." + s.extension);
        auto file = dir / (std::string(s.name) + "." + s.extension);
        std::ofstream(file) << sh::kEsHeader << s.source;
        std::string cmd = "glslangValidator " + file.string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << out;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Bakes a TrueType file into one square atlas with stb_truetype and answers glyph lookups from a
 * table indexed by code point. Load reads the file, packs the glyph coverage, scales the metrics,
 * fills the table and finally expands the coverage to RGBA. Quads, advances and line metrics all
 * share the bake size, so text code can scale them by one factor.
 */
#include "platform/ui/Font.h"

#include <fstream>
#include <iterator>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sd {

namespace {
constexpr int kAtlasSize = 1024;
constexpr int kFirst = 32;
// Code points 32 to 255, which makes 224 glyphs; control codes below the space are not baked.
constexpr int kCount = 256 - kFirst;
}  // namespace

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, float bakePixels) {
    SD_ASSERT_MAIN_THREAD();
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    // Keeps a pointer into the file bytes, so ttf must live as long as this is used.
    stbtt_fontinfo info;
    if (ttf.empty() ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        log::Error("Cannot read the font {}", file.string());
        return nullptr;
    }
    std::vector<unsigned char> alpha(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    std::vector<stbtt_packedchar> packed(kCount);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows; the padding of 1 leaves a gap between glyphs so that
    // filtering does not pick up a neighbour.
    if (!stbtt_PackBegin(&pc, alpha.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        log::Error("Cannot bake the font {}", file.string());
        return nullptr;
    }
    // Two-by-two oversampling keeps small labels smooth when the quads are scaled down.
    stbtt_PackSetOversampling(&pc, 2, 2);
    stbtt_PackFontRange(&pc, ttf.data(), 0, bakePixels, kFirst, kCount, packed.data());
    stbtt_PackEnd(&pc);

    auto font = std::make_shared<Font>();
    font->name = file.filename().string();
    font->bakeSize_ = bakePixels;
    // The same pixel-height scale the packer uses for a positive size, so metrics and quads agree.
    float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    font->ascent_ = static_cast<float>(asc) * scale;
    font->descent_ = static_cast<float>(desc) * scale;
    font->lineGap_ = static_cast<float>(gap) * scale;

    // Every entry starts as missing; the mark is negative because zero is a valid advance.
    font->glyphs_.assign(256, FontGlyph{.advance = -1.0f});
    for (int i = 0; i < kCount; ++i) {
        int cp = kFirst + i;
        // Index 0 is the font's missing-glyph shape, so the entry stays marked and Glyph falls
        // back to '?'.
        if (stbtt_FindGlyphIndex(&info, cp) == 0)
            continue;
        stbtt_aligned_quad q;
        float x = 0, y = 0;
        // The last argument turns off snapping to whole pixels, which would distort spacing once
        // the quads are scaled.
        stbtt_GetPackedQuad(packed.data(), kAtlasSize, kAtlasSize, i, &x, &y, &q, 0);
        // stb measures y downwards; the UI's y is up.
        font->glyphs_[static_cast<std::size_t>(cp)] =
            FontGlyph{q.x0,  -q.y1, q.x1,
                      -q.y0, q.s0,  q.t0,
                      q.s1,  q.t1,  packed[static_cast<std::size_t>(i)].xadvance};
    }
    auto bmp = std::make_shared<Bitmap>();
    bmp->width = bmp->height = kAtlasSize;
    bmp->rgba.resize(alpha.size() * 4);
    for (std::size_t p = 0; p < alpha.size(); ++p) {
        // White texels let the vertex colour alone decide the text colour.
        bmp->rgba[p * 4 + 0] = bmp->rgba[p * 4 + 1] = bmp->rgba[p * 4 + 2] = 255;
        bmp->rgba[p * 4 + 3] = alpha[p];
    }
    font->atlas_ = std::move(bmp);
    return font;
}

const std::shared_ptr<Font>& Font::Default() {
    SD_ASSERT_MAIN_THREAD();
    // Runs once; a failed load is kept as null and not tried again.
    static std::shared_ptr<Font> font = Load(SD_UI_FONT_FILE);
    return font;
}

const FontGlyph* Font::Glyph(char32_t cp) const {
    if (cp < glyphs_.size() && glyphs_[cp].advance >= 0)
        return &glyphs_[cp];
    // The size check covers a font that was not filled by Load, whose table is empty.
    if (glyphs_.size() > '?' && glyphs_['?'].advance >= 0)
        return &glyphs_['?'];
    return nullptr;
}

std::shared_ptr<Object> Font::LoadAsset(const std::filesystem::path& file, std::string_view) {
    SD_ASSERT_MAIN_THREAD();
    return Load(file);
}

}  // namespace sd

#pragma once
/// Font: a TrueType face rasterised once into a glyph atlas (Latin-1 at a fixed pixel size),
/// drawn at any size by scaling the glyph quads. The game's face is DejaVu Sans.
/// Main thread only.
///
///     const Font& font = *Font::Default();
///     const FontGlyph* g = font.Glyph('A');

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Bitmap.h"

namespace sd {

/// One baked glyph; distances in atlas pixels at the bake size, y up from the baseline.
struct FontGlyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< quad corners relative to the pen
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< atlas UVs, v from the top (u0, v0 at x0, y1)
    float advance = 0;
};

class Font : public Object {
public:
    /// Reads and bakes a TrueType file; null with one error line when it cannot.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, float bakePixels = 64.0f);
    /// The game's face (DejaVu Sans), baked on first use; null when the file is missing.
    static const std::shared_ptr<Font>& Default();

    /// The glyph of a code point; '?' for one the atlas lacks, null when even that is missing.
    const FontGlyph* Glyph(char32_t codepoint) const;
    /// The atlas: white with coverage in alpha.
    const std::shared_ptr<const Bitmap>& atlas() const { return atlas_; }
    /// Pixel size the atlas was baked at.
    float bakeSize() const { return bakeSize_; }
    /// Above and below the baseline (descent negative) and extra line gap, at the bake size.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }

    /// The asset loader for .ttf files (registered by RegisterUiTypes).
    static std::shared_ptr<Object> LoadAsset(const std::filesystem::path& file,
                                             std::string_view path);

private:
    std::shared_ptr<const Bitmap> atlas_;
    std::vector<FontGlyph> glyphs_;  // code points 0..255; advance < 0 marks a missing one
    float bakeSize_ = 64.0f;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace sd

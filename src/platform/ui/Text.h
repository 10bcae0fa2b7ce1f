#pragma once
/// Text: a label. Lays its text out inside its rectangle with alignment and optional word
/// wrapping, with rich text (see RichText.h) when `richText` is set; "\n" breaks the line.
/// An inline sprite is drawn at text height (ascender to descender) and keeps its aspect.
/// A sprite index the sheet lacks draws nothing and is logged once per label.
/// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/SpriteSheet.h"

namespace sd {

/// Where the text block sits in the rectangle.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class Text : public Graphic {
public:
    /// UTF-8 text, with mark-up when `richText` is set.
    std::string text;
    /// The face; null uses the game's default face.
    std::shared_ptr<Font> font;
    /// Glyph height in canvas units (the font's em size).
    float fontSize = 36.0f;
    /// Line distance as a multiple of the font's line height.
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Breaks lines at spaces to fit the rectangle's width (long words break anywhere).
    bool wrap = true;
    bool richText = true;
    /// Pictures for "<sprite=N>".
    std::shared_ptr<SpriteSheet> spriteSheet;

    void Populate(GraphicMesh& mesh, const UiRect& rect) override;
    /// Width and height the text needs unwrapped, canvas units.
    Vec2 PreferredSize();

private:
    bool loggedBadSprite_ = false;
    Vec2 measured_{0.0f};  // block size of the last layout
};

}  // namespace sd

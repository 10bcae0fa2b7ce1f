/*
 * Turns a label's string into textured quads, and measures it by the same route. Populate splits
 * the text into spans, flattens those into one list of items with colours and widths, has
 * BreakLines cut the list into index ranges, then walks each range with a pen from left to right.
 * The size of the block is left in measured_, which PreferredSize reads after a trial run.
 * Coordinates have y up, so each further line steps towards smaller y.
 */
#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RichText.h"

namespace sd {

namespace {

// One thing on a line: a glyph or an inline sprite.
struct Item {
    char32_t cp = 0;
    const Sprite* sprite = nullptr;
    Vec4 color{1.0f};
    float advance = 0.0f;
    bool space = false;
    bool newline = false;
};

// Decodes UTF-8; a broken byte reads as '?'.
void Decode(std::string_view s, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xC3 0xA9 has n = 2, keeps 3 from the first byte and
        // yields (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the string gives '?' for
        // its lead byte, and decoding resumes at the next byte.
        int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
            out.push_back('?');
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
        for (int k = 1; k < n; ++k)
            cp =
                (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3f);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
}

// A half-open range of items. The newline or space at which a line was broken lies in no range.
struct Line {
    std::size_t begin = 0, end = 0;
    float width = 0.0f;
};

// With advances of 10 and maxWidth 50, "abc def" overflows at 'e' (50 + 10), so the lines become
// [0, 3) and [4, 7). The last close runs even without items, so the result holds at least one
// line.
std::vector<Line> BreakLines(const std::vector<Item>& items, bool wrap, float maxWidth) {
    std::vector<Line> lines;
    auto close = [&](std::size_t b, std::size_t e) {
        float w = 0, trailing = 0;
        for (std::size_t k = b; k < e; ++k) {
            w += items[k].advance;
            // A non-space resets the sum, so only spaces at the very end are taken off and
            // alignment ignores them.
            trailing = items[k].space ? trailing + items[k].advance : 0.0f;
        }
        lines.push_back({b, e, w - trailing});
    };
    std::size_t start = 0;
    std::ptrdiff_t lastBreak = -1;
    float x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.newline) {
            close(start, i);
            start = i + 1, x = 0, lastBreak = -1;
            continue;
        }
        // Spaces may hang over the edge without causing a break. The test i > start gives each
        // wrapped line at least one item, even one wider than maxWidth; the small tolerance
        // absorbs rounding.
        if (wrap && !it.space && i > start && x + it.advance > maxWidth + 1e-3f) {
            if (lastBreak >= static_cast<std::ptrdiff_t>(start)) {
                close(start, static_cast<std::size_t>(lastBreak));
                start = static_cast<std::size_t>(lastBreak) + 1;
                x = 0;
                // The part of the word already passed moves to the new line, so its width is
                // counted again.
                for (std::size_t k = start; k < i; ++k) x += items[k].advance;
            } else {
                close(start, i);
                start = i, x = 0;
            }
            lastBreak = -1;
        }
        if (it.space)
            lastBreak = static_cast<std::ptrdiff_t>(i);
        x += it.advance;
    }
    close(start, items.size());
    return lines;
}

}  // namespace

void Text::Populate(GraphicMesh& mesh, const UiRect& r) {
    if (r.width <= 0.0f || r.height <= 0.0f || text.empty())
        return;
    const Font* f = font ? font.get() : Font::Default().get();
    if (!f || fontSize <= 0.0f)
        return;
    // Font metrics are in baked units. Descent is negative, below the baseline, so ascent -
    // descent is the full text height.
    float scale = fontSize / f->bakeSize();
    float ascent = f->ascent() * scale, descent = f->descent() * scale;
    float lineHeight = (f->ascent() - f->descent() + f->lineGap()) * scale * lineSpacing;
    Vec4 base = drawColor();

    std::vector<RichSpan> spans =
        richText
            ? ParseRichText(text)
            : std::vector<RichSpan>{RichSpan{.text = text, .color = std::nullopt, .sprite = -1}};
    std::vector<Item> items;
    std::vector<char32_t> cps;
    for (const RichSpan& span : spans) {
        // A coloured span replaces the label's colour but still takes the tint. Its alpha
        // multiplies the label's: 0.5 over 0.5 gives 0.25.
        Vec4 col = span.color
                       ? Vec4(Vec3(*span.color), span.color->w * base.w) * Vec4(Vec3(tint), 1.0f)
                       : base;
        if (span.sprite >= 0) {
            const Sprite* s = spriteSheet ? spriteSheet->Get(span.sprite) : nullptr;
            if (!s || s->rect.height <= 0) {
                if (!loggedBadSprite_) {
                    loggedBadSprite_ = true;
                    log::Warning("Text '{}': no sprite {} in its sprite sheet; drawn as nothing",
                                 gameObject() ? gameObject()->Path() : std::string("?"),
                                 span.sprite);
                }
                continue;
            }
            float h = ascent - descent;
            // Inline pictures keep their colours; only the label's fading applies.
            items.push_back(
                {0, s, Vec4(1, 1, 1, base.w), h * s->rect.width / s->rect.height, false, false});
            continue;
        }
        cps.clear();
        Decode(span.text, cps);
        for (char32_t cp : cps) {
            if (cp == '\n') {
                items.push_back({cp, nullptr, col, 0.0f, false, true});
                continue;
            }
            const FontGlyph* g = f->Glyph(cp);
            if (!g)
                continue;
            items.push_back({cp, nullptr, col, g->advance * scale, cp == ' ', false});
        }
    }
    std::vector<Line> lines = BreakLines(items, wrap, r.width);

    // MiddleRight (5) gives column 2 and row 1, which relies on the numbering of TextAnchor.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + (ascent - descent);
    // Middle row, rectangle from 0 to 100, block 84 high: top is (100 + 84) / 2 = 92, leaving 8
    // above and 8 below.
    float top = row == 0   ? r.y + r.height
                : row == 1 ? r.y + (r.height + blockHeight) * 0.5f
                           : r.y + blockHeight;
    float baseline = top - ascent;
    measured_ = {0.0f, blockHeight};
    for (const Line& line : lines) measured_.x = std::max(measured_.x, line.width);
    for (const Line& line : lines) {
        float pen = column == 0   ? r.x
                    : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                  : r.x + r.width - line.width;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            const Item& it = items[k];
            if (it.sprite) {
                Vec2 p0(pen, baseline + descent), p1(pen + it.advance, baseline + ascent);
                mesh.AddQuad(it.sprite->bitmap, p0, p1, it.sprite->UvAt({0, 0}),
                             it.sprite->UvAt({1, 1}), it.color);
            } else if (!it.space) {
                // Characters without a glyph never became items, hence no null test.
                const FontGlyph* g = f->Glyph(it.cp);
                Vec2 p0(pen + g->x0 * scale, baseline + g->y0 * scale),
                    p1(pen + g->x1 * scale, baseline + g->y1 * scale);
                mesh.AddQuad(f->atlas(), p0, p1, {g->u0, g->v1}, {g->u1, g->v0}, it.color);
            }
            pen += it.advance;
        }
        baseline -= lineHeight;
    }
}

Vec2 Text::PreferredSize() {
    SD_ASSERT_MAIN_THREAD();
    GraphicMesh mesh;
    bool w = wrap;
    wrap = false;
    // Populate returns early for empty text without touching measured_, so it is zeroed first to
    // give a size of zero.
    measured_ = Vec2(0.0f);
    Populate(mesh, UiRect{0, 0, 1e6f, 1e6f});
    wrap = w;
    return measured_;
}

}  // namespace sd

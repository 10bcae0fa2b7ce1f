#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace sd {

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from c (inside the closed rectangle) leaves it.
Vec2 Exit(const UiRect& r, Vec2 c, float angleDeg) {
    Vec2 d(std::cos(angleDeg * kPi / 180.0f), std::sin(angleDeg * kPi / 180.0f));
    float t = 1e30f;
    if (d.x > 1e-6f)
        t = std::min(t, (r.x + r.width - c.x) / d.x);
    if (d.x < -1e-6f)
        t = std::min(t, (r.x - c.x) / d.x);
    if (d.y > 1e-6f)
        t = std::min(t, (r.y + r.height - c.y) / d.y);
    if (d.y < -1e-6f)
        t = std::min(t, (r.y - c.y) / d.y);
    return c + d * std::max(0.0f, t);
}

// A fan from c sweeping `sweep` degrees from `start` (dir +1 counter-clockwise, -1 clockwise).
// The rectangle's corners inside the sweep are fan points too, so every triangle runs along
// one edge and the fan covers exactly the swept part of the rectangle.
std::vector<Vec2> Fan(const UiRect& r, Vec2 c, float start, float sweep, float dir) {
    std::vector<std::pair<float, Vec2>> points{{0.0f, Exit(r, c, start)}};
    Vec2 corners[4] = {r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}};
    for (Vec2 k : corners) {
        Vec2 d = k - c;
        if (glm::dot(d, d) < 1e-8f)
            continue;
        float a = std::atan2(d.y, d.x) * 180.0f / kPi;
        float s = std::fmod((a - start) * dir, 360.0f);
        if (s < 0)
            s += 360.0f;
        if (s > 1e-4f && s < sweep - 1e-4f)
            points.push_back({s, k});
    }
    points.push_back({sweep, Exit(r, c, start + dir * sweep)});
    std::sort(points.begin(), points.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vec2> tris;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        tris.insert(tris.end(), {c, points[i].second, points[i + 1].second});
    return tris;
}

}  // namespace

std::vector<Vec2> FillTriangles(const UiRect& r, FillMethod method, int origin, bool clockwise,
                                float amount) {
    float f = std::clamp(amount, 0.0f, 1.0f);
    if (f <= 0.0f || r.width <= 0.0f || r.height <= 0.0f)
        return {};
    auto quad = [](Vec2 a, Vec2 b) {
        return std::vector<Vec2>{a, {b.x, a.y}, b, a, b, {a.x, b.y}};
    };
    float cw = clockwise ? -1.0f : 1.0f;  // clockwise turns towards smaller angles
    Vec2 lo = r.min(), hi = r.max();
    switch (method) {
        case FillMethod::Horizontal:
            if (origin == 1)
                return quad({hi.x - r.width * f, lo.y}, hi);
            return quad(lo, {lo.x + r.width * f, hi.y});
        case FillMethod::Vertical:
            if (origin == 1)
                return quad({lo.x, hi.y - r.height * f}, hi);
            return quad(lo, {hi.x, lo.y + r.height * f});
        case FillMethod::Radial90: {
            // Centre in a corner; the sweep starts on one of its two edges.
            static constexpr float inward[4] = {45.0f, -45.0f, -135.0f, 135.0f};
            Vec2 centers[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
            int o = std::clamp(origin, 0, 3);
            return Fan(r, centers[o], inward[o] - cw * 45.0f, 90.0f * f, cw);
        }
        case FillMethod::Radial180: {
            // Centre in the middle of an edge; the sweep starts along that edge.
            static constexpr float inward[4] = {90.0f, 0.0f, -90.0f, 180.0f};
            Vec2 c = r.center();
            Vec2 centers[4] = {{c.x, lo.y}, {lo.x, c.y}, {c.x, hi.y}, {hi.x, c.y}};
            int o = std::clamp(origin, 0, 3);
            return Fan(r, centers[o], inward[o] - cw * 90.0f, 180.0f * f, cw);
        }
        case FillMethod::Radial360: {
            static constexpr float startAngle[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
            return Fan(r, r.center(), startAngle[std::clamp(origin, 0, 3)], 360.0f * f, cw);
        }
    }
    return {};
}

void Image::Populate(GraphicMesh& mesh, const UiRect& r) {
    if (r.width <= 0.0f || r.height <= 0.0f)
        return;
    Vec4 col = drawColor();
    const Sprite* s = sprite.get();
    auto bmp = s ? s->bitmap : nullptr;
    auto uvAt = [&](Vec2 p) {
        Vec2 f = (p - r.min()) / r.size();
        return s ? s->UvAt(f) : f;
    };
    if (type == ImageType::Filled) {
        std::vector<Vec2> tris =
            FillTriangles(r, fillMethod, fillOrigin, fillClockwise, fillAmount);
        std::vector<UiVertex> v;
        v.reserve(tris.size());
        for (Vec2 p : tris) v.push_back({p, uvAt(p), col});
        mesh.AddTriangles(bmp, v);
        return;
    }
    if (type == ImageType::Sliced && s &&
        (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0)) {
        // Borders keep their size in canvas units; when the rectangle is smaller than two
        // borders, both shrink in proportion so the corners still meet.
        Vec4 b = s->border;
        float sx = (b.x + b.z) > r.width ? r.width / (b.x + b.z) : 1.0f;
        float sy = (b.y + b.w) > r.height ? r.height / (b.y + b.w) : 1.0f;
        float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
        float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
        Vec2 sz = s->size();
        float us[4] = {0, sz.x > 0 ? b.x / sz.x : 0, sz.x > 0 ? 1 - b.z / sz.x : 1, 1};
        float vs[4] = {0, sz.y > 0 ? b.y / sz.y : 0, sz.y > 0 ? 1 - b.w / sz.y : 1, 1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mesh.AddQuad(bmp, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, s->UvAt({us[i], vs[j]}),
                             s->UvAt({us[i + 1], vs[j + 1]}), col);
        return;
    }
    mesh.AddQuad(bmp, r.min(), r.max(), uvAt(r.min()), uvAt(r.max()), col);
}

}  // namespace sd

/*
 * Keeps a ring of blade segments and turns them into a fading strip. The live samples are the
 * `count_` slots from `first_`, wrapping at the end of the ring, oldest first. Advance works at
 * both ends of that run, and BuildMesh rewrites one reused mesh from whatever Advance left.
 * OnEnable must size the ring first: until then Advance returns at once.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Transform.h"
#include "platform/render/detail/RenderLists.h"

namespace sd {

// `i` must be below `count_`, and the ring not empty. With 64 slots and `first_` at 62, sample 3
// is in slot 65 % 64 = 1.
const TrailRenderer::Sample& TrailRenderer::At(int i) const {
    return ring_[static_cast<std::size_t>((first_ + i) % static_cast<int>(ring_.size()))];
}

void TrailRenderer::Advance(float dt) {
    SD_ASSERT_MAIN_THREAD();
    if (ring_.empty())
        return;
    const float life = std::max(time, 0.0f);
    for (int i = 0; i < count_; ++i)
        ring_[static_cast<std::size_t>((first_ + i) % static_cast<int>(ring_.size()))].age += dt;
    // Ages fall from front to back, so the loop can stop at the first live sample. A `life` of 0
    // empties the ring.
    while (count_ > 0 && !(At(0).age < life)) {
        first_ = (first_ + 1) % static_cast<int>(ring_.size());
        --count_;
    }
    if (!emitting || life <= 0.0f || length <= 0.0f)
        return;
    const Vec3 base = transform()->position();
    const Vec3 tip = base + transform()->up() * length;
    // Measured from the last sample taken, not the oldest alive: a blade held still after its
    // samples died must not start a new ribbon where it rests.
    if (hasLast_) {
        // The larger of the two moves counts, so a swing pivoting on a still base is sampled too.
        const float moved = std::max(glm::length(lastTip_ - tip), glm::length(lastBase_ - base));
        if (moved < minVertexDistance)
            return;
    }
    hasLast_ = true;
    lastBase_ = base;
    lastTip_ = tip;
    const int size = static_cast<int>(ring_.size());
    // Dropping the oldest frees the slot written below: from `first_` 0 and `count_` 64 to 1 and
    // 63, then slot (1 + 63) % 64 = 0.
    if (count_ == size) {
        first_ = (first_ + 1) % size;
        --count_;
    }
    ring_[static_cast<std::size_t>((first_ + count_) % size)] = Sample{base, tip, 0.0f};
    ++count_;
}

void TrailRenderer::Clear() {
    first_ = 0;
    count_ = 0;
    hasLast_ = false;
}

const std::shared_ptr<Mesh>& TrailRenderer::BuildMesh() {
    SD_ASSERT_MAIN_THREAD();
    if (!mesh_)
        mesh_ = std::make_shared<Mesh>();
    MeshArrays a;
    auto& tris = a.submeshes.emplace_back();
    // Fewer than two samples leave the arrays empty, which wipes the last ribbon, and `count_ - 1`
    // is never a zero divisor.
    if (count_ >= 2) {
        const auto n = static_cast<std::size_t>(count_);
        a.positions.reserve(n * 2);
        a.colors.reserve(n * 2);
        a.uvs[0].reserve(n * 2);
        tris.reserve((n - 1) * 6);
        const float life = std::max(time, 1e-6f);
        for (int i = 0; i < count_; ++i) {
            const Sample& s = At(i);
            const float t = static_cast<float>(i) / static_cast<float>(count_ - 1);
            const Vec4 c =
                glm::mix(endColor, startColor, 1.0f - std::clamp(s.age / life, 0.0f, 1.0f));
            a.positions.push_back(s.base);
            a.positions.push_back(s.tip);
            a.colors.push_back(c);
            a.colors.push_back(c);
            a.uvs[0].push_back({t, 0.0f});
            a.uvs[0].push_back({t, 1.0f});
            if (i + 1 < count_) {
                auto b = static_cast<std::uint32_t>(i * 2);
                // Two triangles join this base and tip (b, b + 1) to the next sample's (b + 2, b +
                // 3).
                tris.insert(tris.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
            }
        }
    }
    mesh_->SetArrays(std::move(a));
    return mesh_;
}

void TrailRenderer::OnEnable() {
    // The ring is made once here so a swing never allocates.
    const auto size = static_cast<std::size_t>(std::clamp(maxPoints, 2, 4096));
    if (ring_.size() != size) {
        // A changed `maxPoints` takes hold only here; the old indices mean nothing in the new
        // ring.
        ring_.assign(size, Sample{});
        Clear();
    }
    detail::RenderLists::Add(detail::RenderLists::Get().trailRenderers, this);
}

void TrailRenderer::OnDisable() {
    detail::RenderLists::Remove(detail::RenderLists::Get().trailRenderers, this);
    Clear();
}

}  // namespace sd

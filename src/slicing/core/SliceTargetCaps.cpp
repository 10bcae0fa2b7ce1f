// The cap procedure on plain data, with linear or n-log-n work: joining the outline segments by
// hash buckets by position instead of a rescan after every join, then the clipping of each loop
// (CapClipping.cpp), the cap vertices, normals and texture coordinates. Everything gives exactly
// the output of the literal procedure (see tests/slicing/).
#include <algorithm>
#include <cmath>
#include <deque>

#include "slicing/core/CapClipping.h"
#include "slicing/core/SlicePredicates.h"
#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing {

namespace {

// Segments grouped by the position key of one of their ends: a hash table from key to a chain of
// segments in list order, so the first live segment at a position is found in O(1) (amortised).
class PositionBuckets {
public:
    explicit PositionBuckets(const std::vector<Vec3>& endPositions) : ends_(endPositions) {
        const std::size_t m = endPositions.size();
        std::size_t slots = 16;
        while (slots < 2 * m) slots *= 2;
        mask_ = slots - 1;
        keys_.assign(slots, 0);
        head_.assign(slots, -1);
        tail_.assign(slots, -1);
        next_.assign(m, -1);
        for (std::size_t i = 0; i < m; ++i) {
            const std::uint64_t key = PositionKey(endPositions[i]);
            const std::size_t s = Slot(key);
            if (head_[s] < 0) {
                keys_[s] = key;
                head_[s] = static_cast<std::int32_t>(i);
            } else {
                next_[tail_[s]] = static_cast<std::int32_t>(i);
            }
            tail_[s] = static_cast<std::int32_t>(i);
        }
    }

    // The first live segment (lowest list position) whose end is at `p`, or -1.
    std::int32_t Find(std::uint64_t key, const Vec3& p, const std::vector<std::uint8_t>& alive) {
        const std::size_t s = Slot(key);
        if (head_[s] < 0)
            return -1;
        // Drop the dead front of the chain once (amortised), then test by exact position.
        std::int32_t j = head_[s];
        while (j >= 0 && !alive[j]) j = next_[j];
        head_[s] = j >= 0 ? j : kExhausted;
        for (; j >= 0; j = next_[j]) {
            if (alive[j] && SamePosition(p, ends_[j]))
                return j;
        }
        return -1;
    }

private:
    static constexpr std::int32_t kExhausted = -2;  // a slot whose chain is all dead (still taken)
    std::size_t Slot(std::uint64_t key) const {
        std::size_t s = static_cast<std::size_t>(key ^ (key >> 31)) & mask_;
        while (head_[s] != -1 && keys_[s] != key) s = (s + 1) & mask_;
        return s;
    }

    const std::vector<Vec3>& ends_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::int32_t> head_, tail_, next_;
    std::size_t mask_ = 0;
};

}  // namespace

void SliceTarget::AddCaps(SmMeshDatas& d, std::vector<IndexVector> E, CutReport& lastCut) const {
    std::vector<std::vector<std::int32_t>> loops;
    DivideDifferentEdge(E, loops, d);
    auto Lp = d.DuplicateVerticesData(loops).first;
    std::vector<std::vector<std::int32_t>> Tp, Tn;
    const auto U = CreateAllCaps(Lp, Tp, Tn, d);
    auto [Ln, total] = d.DuplicateVerticesData(Lp);
    SmMeshDatas::DuplicateTriangles(Tn, total);
    d.AddNewSubmeshs(Tp, capMaterial);
    d.AddNewSubmeshs(Tn, capMaterial);
    std::vector<Vec3> Np, Nn;
    CalculateCapNormalsAndSwitchCapSide(Tp, Tn, Np, Nn, Lp, Ln, d);
    d.SetVerticesNormalsAndUVs(Lp, Np, U);
    d.SetVerticesNormalsAndUVs(Ln, Nn, U);
    for (const auto& g : Lp) d.posPoints.insert(d.posPoints.end(), g.begin(), g.end());
    for (const auto& g : Ln) d.negPoints.insert(d.negPoints.end(), g.begin(), g.end());
    for (const auto& g : Tp) d.posTriangles.insert(d.posTriangles.end(), g.begin(), g.end());
    for (const auto& g : Tn) d.negTriangles.insert(d.negTriangles.end(), g.begin(), g.end());
    lastCut.loops = static_cast<int>(loops.size());
    for (const auto& g : Tp) lastCut.capTrianglesPos += static_cast<int>(g.size() / 3);
    for (const auto& g : Tn) lastCut.capTrianglesNeg += static_cast<int>(g.size() / 3);
}

void SliceTarget::DivideDifferentEdge(std::vector<IndexVector>& sectionEdges,
                                      std::vector<std::vector<std::int32_t>>& orderedCapEdges,
                                      const SmMeshDatas& d) const {
    const std::size_t m = sectionEdges.size();
    const auto& V = d.Vertices;
    std::vector<Vec3> fromPos(m), toPos(m);
    for (std::size_t i = 0; i < m; ++i) {
        fromPos[i] = V[sectionEdges[i].From];
        toPos[i] = V[sectionEdges[i].To];
    }
    PositionBuckets byFrom(fromPos), byTo(toPos);
    std::vector<std::uint8_t> alive(m, 1);
    std::size_t remaining = m;
    std::size_t first = 0;
    std::deque<std::int32_t> chain;
    while (remaining > 0) {
        while (!alive[first]) ++first;
        alive[first] = 0;
        --remaining;
        chain.clear();
        std::int32_t head = sectionEdges[first].From, tail = sectionEdges[first].To;
        chain.push_back(head);
        chain.push_back(tail);
        // The first live match of each end only moves later as segments die, and stays valid
        // while its end stays put: an end's two lookups are redone only when that end moved or
        // its cached match was used.
        std::int32_t headFrom = -1, headTo = -1, tailFrom = -1, tailTo = -1;
        bool headStale = true, tailStale = true;
        while (remaining > 0) {
            // The literal scan takes the first remaining segment that passes any of the four
            // tests: the least of the first matches per test.
            const Vec3 hp = V[head], tp = V[tail];
            if (headStale || (headFrom >= 0 && !alive[headFrom]) ||
                (headTo >= 0 && !alive[headTo])) {
                const std::uint64_t hk = PositionKey(hp);
                headFrom = byFrom.Find(hk, hp, alive);
                headTo = byTo.Find(hk, hp, alive);
                headStale = false;
            }
            if (tailStale || (tailFrom >= 0 && !alive[tailFrom]) ||
                (tailTo >= 0 && !alive[tailTo])) {
                const std::uint64_t tk = PositionKey(tp);
                tailFrom = byFrom.Find(tk, tp, alive);
                tailTo = byTo.Find(tk, tp, alive);
                tailStale = false;
            }
            std::int32_t best = -1;
            auto consider = [&](std::int32_t s) {
                if (s >= 0 && (best < 0 || s < best))
                    best = s;
            };
            consider(headFrom);
            consider(tailTo);
            consider(headTo);
            consider(tailFrom);
            if (best < 0)
                break;
            const IndexVector e = sectionEdges[best];
            alive[best] = 0;
            --remaining;
            if (SamePosition(hp, fromPos[best])) {
                chain.push_front(e.To);
                head = e.To;
                headStale = true;
            } else if (SamePosition(tp, toPos[best])) {
                chain.push_back(e.From);
                tail = e.From;
                tailStale = true;
            } else if (SamePosition(hp, toPos[best])) {
                chain.push_front(e.From);
                head = e.From;
                headStale = true;
            } else {
                chain.push_back(e.To);
                tail = e.To;
                tailStale = true;
            }
        }
        if (chain.size() < 3)
            continue;
        if (SamePosition(V[head], V[tail]) || nowCapMode == CapMode::FORCE_ADD)
            orderedCapEdges.emplace_back(chain.begin(), chain.end());
    }
    sectionEdges.clear();
}

std::vector<Vec2> SliceTarget::ConvertModalV3ToPlaneV2(const std::vector<std::int32_t>& idx,
                                                       const SmMeshDatas& d) const {
    const Quat q = PlaneToXYRotation(plane.normal);
    std::vector<Vec2> out;
    out.reserve(idx.size());
    for (std::int32_t i : idx) {
        const Vec3 r = q * d.VerticesWorldPos[i];
        out.emplace_back(r.x, r.y);
    }
    return out;
}

std::vector<Vec2> SliceTarget::CapTextureCoordinates(const std::vector<Vec2>& Q) {
    std::vector<Vec2> uv;
    uv.reserve(Q.size());
    if (Q.empty())
        return uv;
    float minX = Q[0].x, maxX = Q[0].x, minY = Q[0].y, maxY = Q[0].y;
    for (const Vec2& p : Q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float w = maxX - minX, h = maxY - minY, s = std::max(w, h);
    const float ox = minX + (w - s) / 2.0f, oy = minY + (h - s) / 2.0f;
    for (const Vec2& p : Q) uv.emplace_back((p.x - ox) / s, (p.y - oy) / s);
    return uv;
}

std::vector<std::vector<Vec2>> SliceTarget::CreateAllCaps(
    const std::vector<std::vector<std::int32_t>>& loops,
    std::vector<std::vector<std::int32_t>>& posCaps,
    std::vector<std::vector<std::int32_t>>& negCaps, const SmMeshDatas& d) const {
    std::vector<std::vector<Vec2>> projected;
    projected.reserve(loops.size());
    for (const auto& loop : loops) {
        std::vector<Vec2> Q = ConvertModalV3ToPlaneV2(loop, d);
        posCaps.push_back(ClipCapLoop(loop, Q));
        projected.push_back(std::move(Q));
    }
    for (const auto& tris : posCaps) {
        std::vector<std::int32_t> r(tris);
        for (std::size_t k = 0; k + 2 < r.size(); k += 3) std::swap(r[k + 1], r[k + 2]);
        negCaps.push_back(std::move(r));
    }
    std::vector<std::vector<Vec2>> uvs;
    uvs.reserve(projected.size());
    for (const auto& Q : projected) uvs.push_back(CapTextureCoordinates(Q));
    return uvs;
}

void SliceTarget::CalculateCapNormalsAndSwitchCapSide(std::vector<std::vector<std::int32_t>>& Tp,
                                                      std::vector<std::vector<std::int32_t>>& Tn,
                                                      std::vector<Vec3>& Np, std::vector<Vec3>& Nn,
                                                      std::vector<std::vector<std::int32_t>>& Lp,
                                                      std::vector<std::vector<std::int32_t>>& Ln,
                                                      const SmMeshDatas& d) const {
    for (std::size_t k = 0; k < Tp.size(); ++k) {
        Vec3 m(0.0f);
        if (Tp[k].size() > 2) {
            const std::int32_t t0 = Tp[k][0], t1 = Tp[k][1], t2 = Tp[k][2];
            const auto& V = d.Vertices;
            const auto& W = d.VerticesWorldPos;
            m = math::Normalize(glm::cross(V[t1] - V[t0], V[t2] - V[t0]));
            const Vec3 w = math::Normalize(glm::cross(W[t1] - W[t0], W[t2] - W[t0]));
            // The positive cap must face away from the positive piece.
            if (glm::dot(w, plane.normal) > 0.0f) {
                std::swap(Lp[k], Ln[k]);
                std::swap(Tp[k], Tn[k]);
                m = -m;
            }
        }
        Np.push_back(m);
        Nn.push_back(-m);
    }
}

}  // namespace sd::slicing

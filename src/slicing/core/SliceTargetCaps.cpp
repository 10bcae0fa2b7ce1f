// The cap procedure on plain data, with linear or n-log-n work: joining the outline segments by
// hash buckets by position instead of a rescan after every join, then the clipping of each loop
// (CapClipping.cpp), the cap vertices, normals and texture coordinates. Everything gives exactly
// the output of the reference cut in `tests/slicing/support`.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "slicing/core/CapClipping.h"
#include "slicing/core/SlicePredicates.h"
#include "slicing/core/SliceTarget.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing {

namespace {

// Segments grouped by the position of their ends: one hash table from position key to two chains
// of segments in list order, those that start there and those that end there, so that one probe
// finds the first live segment of each at a position in O(1) (amortised).
class EndBuckets {
public:
    struct Match {
        std::int32_t from = -1, to = -1;  // first live segment starting / ending at the position
    };

    // Over the ends in `b.fromPos` / `b.toPos`; also fills each end's key, which the chain reuses
    // for the ends it moves to.
    explicit EndBuckets(JoinBuffers& b) : b_(b) {
        const std::size_t m = b.fromPos.size();
        std::size_t slots = 16;
        while (slots < 2 * m) slots *= 2;
        mask_ = slots - 1;
        // The table is sized for all ends distinct, but coincident outlines share a few positions:
        // only the slots the previous join took are freed, not the whole table.
        if (b.slots.size() == slots) {
            for (const std::size_t s : b.touched) b.slots[s] = JoinBuffers::Slot{};
        } else {
            b.slots.assign(slots, JoinBuffers::Slot{});
        }
        b.touched.clear();
        b.nextFrom.assign(m, -1);
        b.nextTo.assign(m, -1);
        b.keyFrom.resize(m);
        b.keyTo.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            b.keyFrom[i] = PositionKey(b.fromPos[i]);
            b.keyTo[i] = PositionKey(b.toPos[i]);
            Append(Claim(b.keyFrom[i]).from, b.nextFrom, i);
            Append(Claim(b.keyTo[i]).to, b.nextTo, i);
        }
    }

    Match Find(std::uint64_t key, const Vec3& p) {
        JoinBuffers::Slot& slot = b_.slots[Probe(key)];
        if (!slot.taken)
            return {};
        return {FirstLive(slot.from, b_.nextFrom, b_.fromPos, p, b_.alive),
                FirstLive(slot.to, b_.nextTo, b_.toPos, p, b_.alive)};
    }

private:
    // The slot holding `key`, or the free one where it would go.
    std::size_t Probe(std::uint64_t key) const {
        std::size_t s = static_cast<std::size_t>(key ^ (key >> 31)) & mask_;
        // One test of both (not a branch on each): whether the first slot is free or already
        // holds the key varies from segment to segment.
        const auto& slots = b_.slots;
        while (slots[s].taken & (slots[s].key != key)) s = (s + 1) & mask_;
        return s;
    }

    JoinBuffers::Slot& Claim(std::uint64_t key) {
        const std::size_t s = Probe(key);
        JoinBuffers::Slot& slot = b_.slots[s];
        if (!slot.taken)
            b_.touched.push_back(s);
        slot.taken = true;
        slot.key = key;
        return slot;
    }

    static void Append(JoinBuffers::Chain& chain, std::vector<std::int32_t>& next, std::size_t i) {
        const auto id = static_cast<std::int32_t>(i);
        if (chain.head < 0)
            chain.head = id;
        else
            next[static_cast<std::size_t>(chain.tail)] = id;
        chain.tail = id;
    }

    // Drops the dead front of the chain once (amortised), then tests by exact position (equal
    // keys do not mean the same position).
    static std::int32_t FirstLive(JoinBuffers::Chain& chain, const std::vector<std::int32_t>& next,
                                  const std::vector<Vec3>& ends, const Vec3& p,
                                  const std::vector<std::uint8_t>& alive) {
        std::int32_t j = chain.head;
        while (j >= 0 && !alive[j]) j = next[j];
        chain.head = j;
        for (; j >= 0; j = next[j]) {
            if (alive[j] && SamePosition(p, ends[j]))
                return j;
        }
        return -1;
    }

    JoinBuffers& b_;
    std::size_t mask_ = 0;
};

// Appends first, first + 1, ..., first + n - 1.
void AppendRun(IndexList& list, std::int32_t first, std::size_t n) {
    const std::size_t at = list.size();
    list.resize(at + n);
    std::iota(list.begin() + static_cast<std::ptrdiff_t>(at), list.end(), first);
}

}  // namespace

void SliceTarget::AddCaps(SmMeshDatas& d, std::vector<IndexVector>& E, CutReport& lastCut) const {
    JoinBuffers buffers;
    AddCaps(d, E, lastCut, buffers);
}

void SliceTarget::AddCaps(SmMeshDatas& d, std::vector<IndexVector>& E, CutReport& lastCut,
                          JoinBuffers& buffers) const {
    std::vector<std::vector<std::int32_t>> loops;
    DivideDifferentEdge(E, loops, d, buffers);
    std::size_t total = 0;
    for (const auto& loop : loops) total += loop.size();
    // Each loop point gets two copies, one per cap: all loops' first copies, then all second ones,
    // both written from one read of the source. Then a loop is finished (clipping, normals,
    // texture coordinates, piece lists) before the next starts, so that its steps find the loop's
    // data in cache instead of each step passing over all loops.
    const std::int32_t firstPos = d.AppendCopiesTwice(loops, total);
    const std::int32_t shift = static_cast<std::int32_t>(total);
    const Quat q = PlaneToXYRotation(plane.normal);
    const bool normals = d.NormalsExists(), uvs = d.UVExists();
    // The two cap submeshes list the first copies' triangles and the second copies' ones, before
    // the choice of which copy closes which piece.
    std::vector<std::int32_t> subFirst, subSecond;
    subFirst.reserve(3 * total);
    subSecond.reserve(3 * total);
    std::vector<std::int32_t> copies;
    std::vector<Vec2> projected;
    std::int32_t at = firstPos;
    for (const auto& loop : loops) {
        const std::size_t n = loop.size();
        copies.resize(n);
        projected.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            copies[j] = at + static_cast<std::int32_t>(j);
            const Vec3 r = q * d.VerticesWorldPos[copies[j]];
            projected[j] = Vec2(r.x, r.y);
        }
        std::vector<std::int32_t> tp = ClipCapLoop(copies, projected);
        std::vector<std::int32_t> tn(tp);
        for (std::size_t k = 0; k + 2 < tn.size(); k += 3) std::swap(tn[k + 1], tn[k + 2]);
        for (std::int32_t& i : tn) i += shift;
        subFirst.insert(subFirst.end(), tp.begin(), tp.end());
        subSecond.insert(subSecond.end(), tn.begin(), tn.end());

        Vec3 m(0.0f);
        bool swapped = false;
        if (tp.size() > 2) {
            const std::int32_t t0 = tp[0], t1 = tp[1], t2 = tp[2];
            const auto& V = d.Vertices;
            const auto& W = d.VerticesWorldPos;
            m = math::Normalize(glm::cross(V[t1] - V[t0], V[t2] - V[t0]));
            const Vec3 w = math::Normalize(glm::cross(W[t1] - W[t0], W[t2] - W[t0]));
            // The positive cap must face away from the positive piece.
            if (glm::dot(w, plane.normal) > 0.0f) {
                swapped = true;
                m = -m;
            }
        }
        const std::int32_t posAt = swapped ? at + shift : at, negAt = swapped ? at : at + shift;
        const std::vector<Vec2> uv = CapTextureCoordinates(projected);
        const Vec3 posNormal = m, negNormal = -m;
        const bool setPos = normals && glm::length(posNormal) != 0.0f;
        const bool setNeg = normals && glm::length(negNormal) != 0.0f;
        if (setPos)
            std::fill_n(d.Normals.begin() + posAt, n, posNormal);
        if (setNeg)
            std::fill_n(d.Normals.begin() + negAt, n, negNormal);
        if (uvs) {
            std::copy(uv.begin(), uv.end(), d.UV.begin() + posAt);
            std::copy(uv.begin(), uv.end(), d.UV.begin() + negAt);
        }
        AppendRun(d.posPoints, posAt, n);
        AppendRun(d.negPoints, negAt, n);
        const auto& posTris = swapped ? tn : tp;
        const auto& negTris = swapped ? tp : tn;
        d.posTriangles.insert(d.posTriangles.end(), posTris.begin(), posTris.end());
        d.negTriangles.insert(d.negTriangles.end(), negTris.begin(), negTris.end());
        lastCut.capTrianglesPos += static_cast<int>(posTris.size() / 3);
        lastCut.capTrianglesNeg += static_cast<int>(negTris.size() / 3);
        at += static_cast<std::int32_t>(n);
    }
    d.SubMeshes.push_back(std::move(subFirst));
    if (d.Materials)
        d.Materials->push_back(capMaterial);
    d.SubMeshes.push_back(std::move(subSecond));
    if (d.Materials)
        d.Materials->push_back(capMaterial);
    lastCut.loops = static_cast<int>(loops.size());
}

void SliceTarget::DivideDifferentEdge(std::vector<IndexVector>& sectionEdges,
                                      std::vector<std::vector<std::int32_t>>& orderedCapEdges,
                                      const SmMeshDatas& d) const {
    JoinBuffers buffers;
    DivideDifferentEdge(sectionEdges, orderedCapEdges, d, buffers);
}

void SliceTarget::DivideDifferentEdge(std::vector<IndexVector>& sectionEdges,
                                      std::vector<std::vector<std::int32_t>>& orderedCapEdges,
                                      const SmMeshDatas& d, JoinBuffers& b) const {
    const std::size_t m = sectionEdges.size();
    const auto& V = d.Vertices;
    b.fromPos.resize(m);
    b.toPos.resize(m);
    for (std::size_t i = 0; i < m; ++i) {
        b.fromPos[i] = V[sectionEdges[i].From];
        b.toPos[i] = V[sectionEdges[i].To];
    }
    EndBuckets buckets(b);
    const auto& fromPos = b.fromPos;
    const auto& toPos = b.toPos;
    const auto& keyFrom = b.keyFrom;
    const auto& keyTo = b.keyTo;
    auto& alive = b.alive;
    alive.assign(m, 1);
    std::size_t remaining = m;
    std::size_t first = 0;
    // A chain grows at both ends by at most one entry per segment: it lives in the middle of a
    // buffer with room for m entries on either side of its first one.
    auto& buffer = b.loop;
    buffer.resize(2 * m + 2);
    while (remaining > 0) {
        while (!alive[first]) ++first;
        alive[first] = 0;
        --remaining;
        std::size_t front = m, back = m + 2;  // the chain is buffer[front, back)
        std::int32_t head = sectionEdges[first].From, tail = sectionEdges[first].To;
        buffer[m] = head;
        buffer[m + 1] = tail;
        // Each end's position and key, taken from the segment that put it there.
        Vec3 hp = fromPos[first], tp = toPos[first];
        std::uint64_t hk = keyFrom[first], tk = keyTo[first];
        // The first live match of each end only moves later as segments die, and stays valid
        // while its end stays put: an end's lookup is redone only when that end moved or its
        // cached match was used.
        EndBuckets::Match atHead, atTail;
        bool headStale = true, tailStale = true;
        // A chain that has closed is a loop: coincident outlines (copies of a mesh at one place,
        // or two sections touching at a point) stay loops of their own.
        while (remaining > 0 && !SamePosition(hp, tp)) {
            // The reference cut's scan takes the first remaining segment that passes any of the
            // four tests: the least of the first matches per test.
            if (headStale || (atHead.from >= 0 && !alive[atHead.from]) ||
                (atHead.to >= 0 && !alive[atHead.to])) {
                atHead = buckets.Find(hk, hp);
                headStale = false;
            }
            if (tailStale || (atTail.from >= 0 && !alive[atTail.from]) ||
                (atTail.to >= 0 && !alive[atTail.to])) {
                atTail = buckets.Find(tk, tp);
                tailStale = false;
            }
            std::int32_t best = -1;
            for (const std::int32_t s : {atHead.from, atTail.to, atHead.to, atTail.from}) {
                if (s >= 0 && (best < 0 || s < best))
                    best = s;
            }
            if (best < 0)
                break;
            const IndexVector e = sectionEdges[best];
            alive[best] = 0;
            --remaining;
            // The first of the scan's four tests that `best` passes: each match is the first live
            // segment passing its test, so `best` passes a test exactly when it is that match.
            if (best == atHead.from) {
                buffer[--front] = head = e.To;
                hp = toPos[best];
                hk = keyTo[best];
                headStale = true;
            } else if (best == atTail.to) {
                buffer[back++] = tail = e.From;
                tp = fromPos[best];
                tk = keyFrom[best];
                tailStale = true;
            } else if (best == atHead.to) {
                buffer[--front] = head = e.From;
                hp = fromPos[best];
                hk = keyFrom[best];
                headStale = true;
            } else {
                buffer[back++] = tail = e.To;
                tp = toPos[best];
                tk = keyTo[best];
                tailStale = true;
            }
        }
        // A closed loop ends where it began: the last entry repeats the first and is dropped.
        const bool closed = SamePosition(hp, tp);
        if (closed)
            --back;
        if (back - front < 3)
            continue;
        if (closed || nowCapMode == CapMode::FORCE_ADD)
            orderedCapEdges.emplace_back(buffer.begin() + static_cast<std::ptrdiff_t>(front),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(back));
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
    // A loop of coinciding points has no extent to map: its cap samples the texture's middle
    // rather than dividing by zero into NaN coordinates.
    if (!(s > 0.0f)) {
        uv.assign(Q.size(), Vec2(0.5f, 0.5f));
        return uv;
    }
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

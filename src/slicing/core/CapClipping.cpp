// Cap clipping on plain data: the ear walk over a linked list (instead of deletions from the middle
// of arrays), and the "no other loop point strictly inside the ear" test, answered exactly but
// mostly without scanning: the live points of small loops are scanned; larger loops use the grid
// cells under an ear of modest size, or a 2D k-d tree with live counts (built only when a loop
// first needs it) for a large one; a loop proven strictly convex proves every ear empty in O(1),
// and on a nearly convex one the sweep of each fan does. Everything gives exactly the output of
// the reference cut in `tests/slicing/support`.
#include "slicing/core/CapClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "slicing/core/EarTree.h"
#include "slicing/core/FanProof.h"
#include "slicing/core/SlicePredicates.h"
#include "slicing/core/SliceTarget.h"

namespace sd::slicing {

namespace {
constexpr std::int32_t kLinearEarTest = 40;  // below this many live points the tree does not pay

// Every coordinate 0 or of magnitude in [2^-40, 2^60] (no NaN): then no product of the edge
// tests' float differences underflows or overflows, and their error has the bound used below.
bool CoordinatesInRange(const std::vector<Vec2>& P) {
    auto inRange = [](float v) {
        const float a = std::fabs(v);
        return a == 0.0f || (a >= 0x1p-40f && a <= 0x1p60f);  // also false for NaN
    };
    for (const Vec2& p : P)
        if (!inRange(p.x) || !inRange(p.y))
            return false;
    return true;
}

// The turn sign (+1 or -1) of a loop whose outline is, in exact arithmetic, a strictly convex
// polygon (exactly repeated consecutive points, such as the closing point of a cut loop, are one
// corner), with every coordinate 0 or of magnitude in [2^-40, 2^60]; 0 when that is not certain.
// A sphere cut through the middle gives such a loop. The margins are far above the double error
// of the tests here, so a nonzero answer is a proof, not an estimate.
// `inRange`: CoordinatesInRange(P), which the loop's clipping computes once for both proofs.
int StrictlyConvexTurn(const std::vector<Vec2>& P, bool inRange) {
    if (!inRange)
        return 0;
    std::vector<Vec2> v;
    v.reserve(P.size());
    for (const Vec2& p : P) {
        if (v.empty() || !(p == v.back()))
            v.push_back(p);
    }
    while (v.size() > 1 && v.back() == v.front()) v.pop_back();
    const std::size_t m = v.size();
    if (m < 3)
        return 0;
    int sign = 0;
    int turns = 0;  // times the edge direction passed the +x direction
    for (std::size_t i = 0; i < m; ++i) {
        const Vec2 a = v[(i + m - 1) % m], b = v[i], c = v[(i + 1) % m];
        const double e1x = double(b.x) - a.x, e1y = double(b.y) - a.y;
        const double e2x = double(c.x) - b.x, e2y = double(c.y) - b.y;
        const double cr = e1x * e2y - e1y * e2x;
        const double ll = (e1x * e1x + e1y * e1y) * (e2x * e2x + e2y * e2y);
        if (!(cr * cr > 1e-18 * ll))
            return 0;  // (nearly) collinear corner: its exact turn is not certain
        const int t = cr > 0.0 ? 1 : -1;
        if (sign == 0)
            sign = t;
        else if (t != sign)
            return 0;
        // Each corner turns by less than half a turn, so the direction passes +x exactly when it
        // moves from the lower half of the directions to the upper one (counter-clockwise) or
        // back (clockwise).
        const bool upper1 = e1y > 0.0 || (e1y == 0.0 && e1x > 0.0);
        const bool upper2 = e2y > 0.0 || (e2y == 0.0 && e2x > 0.0);
        turns += t > 0 ? (!upper1 && upper2) : (upper1 && !upper2);
    }
    // Every turn strictly one way: the polygon is convex and simple exactly when it turns once
    // (otherwise at least twice).
    return turns == 1 ? sign : 0;
}

// On a strictly convex loop (see StrictlyConvexTurn): true when no live point can pass
// EarStrictlyContains for the ear (apex, p2, p1) with corner value z. The live points are the chain
// q0 = next[apex] ... q1 = prev[p2], which convexity keeps on the far side of the diagonal from
// apex to p2, seen from apex at angles between those of q0 and q1 (less than half a turn, so the
// sine is least at one of the two). The ear's first edge test computes (p2 - apex) x (q - apex) in
// floats; with coordinates in StrictlyConvexTurn's range no product underflows or overflows, so it
// errs by at most 3.0001 * 2^-24 * |p2 - apex| |q - apex|. A sine above 1e-6 at both ends puts
// every q's float value on the far side or at 0, where the strict test fails. Otherwise (an end at
// a corner's position, an ear turned against z) the exact test decides.
bool ConvexEarIsEmpty(const std::vector<Vec2>& P, std::int32_t apex, std::int32_t p2,
                      std::int32_t q0, std::int32_t q1, float z) {
    if (q0 == p2)
        return true;  // no other live point
    const Vec2 A = P[apex], B = P[p2];
    const double ex = double(B.x) - A.x, ey = double(B.y) - A.y;
    const double ee = ex * ex + ey * ey;
    const double sz = z > 0.0f ? 1.0 : -1.0;
    for (const std::int32_t q : {q0, q1}) {
        const double dx = double(P[q].x) - A.x, dy = double(P[q].y) - A.y;
        const double cr = sz * (ex * dy - ey * dx);
        if (!(cr < 0.0 && cr * cr > 1e-12 * ee * (dx * dx + dy * dy)))
            return false;
    }
    return true;
}

// FillCapByTriangles with the ear tree of the loop's points passed in: built on the first corner
// that needs it, and shared by both orientations of one loop (reset in between).
// `convexTurn`: StrictlyConvexTurn(P, inRange), or 0 to always run the exact test; `inRange`:
// CoordinatesInRange(P), which the fan proof needs.
std::vector<std::int32_t> FillCap(const std::vector<std::int32_t>& capEdge,
                                  const std::vector<Vec2>& P, bool clockWise,
                                  std::optional<EarTree>& tree, int convexTurn, bool inRange) {
    if (tree)
        tree->Reset();
    std::vector<std::int32_t> result;
    const std::int32_t n = static_cast<std::int32_t>(capEdge.size());
    if (n < 3)
        return result;
    result.reserve(3 * static_cast<std::size_t>(n));
    std::vector<std::int32_t> prev(n), next(n);
    for (std::int32_t i = 0; i < n; ++i) {
        prev[i] = i == 0 ? n - 1 : i - 1;
        next[i] = i == n - 1 ? 0 : i + 1;
    }
    std::int32_t remaining = n;
    std::vector<std::uint8_t> removed(static_cast<std::size_t>(n), 0);
    std::int32_t moves = 0;
    FanProof fan;
    std::vector<std::int32_t> candidates;
    std::int64_t scanBudget = 4 * static_cast<std::int64_t>(n);
    std::int32_t apex = 0, p1 = 0, p2 = 0;
    // Whether a live point other than the ear's corners (and not at their positions) is strictly
    // inside the ear (apex, p2, p1): every live point tested.
    const auto scanInside = [&](float z) {
        const Vec2 A = P[apex], B = P[p2], C = P[p1];
        const Vec2 lo = glm::min(glm::min(A, B), C), hi = glm::max(glm::max(A, B), C);
        for (std::int32_t j = next[apex]; j != p2; j = next[j]) {
            const Vec2 q = P[j];
            if (EarStrictlyContains(A, B, C, z, lo, hi, q))
                return true;
        }
        return false;
    };
    // Whether another live point lies strictly inside the ear (apex, p2, p1) with corner value
    // z: proven empty where the loop's convexity or the fan's sweep allows, else tested exactly.
    const auto earHasPointInside = [&](float z) {
        if (convexTurn != 0 && ConvexEarIsEmpty(P, apex, p2, next[apex], prev[p2], z))
            return false;
        if (fan.Measured()) {
            if (fan.Empty(z))
                return false;
            if (fan.Candidates(z, candidates)) {
                // The sweep rules out all but these: the exact test on them alone.
                const Vec2 A = P[apex], B = P[p2], C = P[p1];
                for (const std::int32_t j : candidates) {
                    const Vec2 q = P[j];
                    if (EarStrictlyContains(A, B, C, z, q))
                        return true;
                }
                return false;
            }
        }
        if (remaining <= kLinearEarTest)
            return scanInside(z);  // few points: test every live one
        if (!tree) {
            tree.emplace(P);
            for (std::int32_t i = 0; i < n; ++i)
                if (removed[i])
                    tree->Remove(i);
        }
        if (const std::optional<bool> inside = tree->GridAnswer(apex, p2, p1, z))
            return *inside;
        // An ear too large for the grid: on a nearly convex outline the fan's sweep usually proves
        // it empty, cheaper than the tree (and perhaps sparing it).
        if (inRange && fan.Worth(remaining, !tree->TreeBuilt())) {
            fan.Measure(P, next, apex, p2);
            if (fan.Empty(z))
                return false;
        }
        if (!tree->TreeBuilt() && scanBudget >= remaining) {
            // The odd large ear the sweep leaves: a scan of the live points costs less than
            // building the tree, until the scans add up to a few laps.
            scanBudget -= remaining;
            return scanInside(z);
        }
        return tree->TreeInside(apex, p2, p1, z);
    };
    while (true) {
        ++moves;
        p1 = prev[apex];
        p2 = prev[p1];
        bool clipped = true;
        fan.Start();
        while (clipped) {
            const float z = CornerZ(P[apex], P[p1], P[p2]);
            bool pass = CornerPasses(z, clockWise);
            if (pass)
                pass = !earHasPointInside(z);
            if (!pass) {
                clipped = false;
                break;
            }
            fan.CountEar();
            if (fan.Measured())
                fan.Step();
            result.push_back(capEdge[apex]);
            result.push_back(capEdge[p2]);
            result.push_back(capEdge[p1]);
            next[p2] = next[p1];
            prev[next[p1]] = p2;
            removed[p1] = 1;
            if (tree)
                tree->Remove(p1);
            --remaining;
            p1 = p2;
            p2 = prev[p2];
            moves = 0;
            if (remaining < 3)
                return result;
        }
        apex = p1;
        if (remaining < 3 || moves >= remaining)
            return result;
    }
}

// Whether orientation A (corners with z >= 0) certainly cannot clip the whole loop. Each clip
// takes off the ear (p2, p1, apex) of three consecutive entries, whose exact z is twice its signed
// area, and leaves a loop whose signed (shoelace) area is smaller by exactly that; two entries
// enclose none. So the exact z of a whole clip sum to twice the loop's signed area, while each
// float z that passed is >= 0 and errs by at most 3.0001 * 2^-24 |p2 - apex| |p1 - apex| (the
// bound of the ear tests, coordinates in range), at most that times the squared diameter. A
// loop whose area is negative beyond all those errors together cannot be clipped whole in A.
// `inRange`: CoordinatesInRange(P).
bool OrientationACannotFinish(const std::vector<Vec2>& P, bool inRange) {
    const std::size_t n = P.size();
    if (!inRange || n < 3)
        return false;
    double twiceArea = 0.0, magnitude = 0.0;
    Vec2 lo = P[0], hi = P[0];
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = P[i], b = P[(i + 1) % n];
        // Products of floats are exact in doubles; only the sum rounds.
        const double t1 = double(a.x) * b.y, t2 = double(b.x) * a.y;
        twiceArea += t1 - t2;
        magnitude += std::fabs(t1) + std::fabs(t2);
        lo = glm::min(lo, a);
        hi = glm::max(hi, a);
    }
    const double sumError = 2.0 * static_cast<double>(n) * 0x1p-52 * magnitude;
    const double w = double(hi.x) - lo.x, h = double(hi.y) - lo.y;
    const double earErrors =
        static_cast<double>(n - 2) * 3.0001 * 0x1p-24 * (w * w + h * h) * 1.001;
    return twiceArea + sumError + earErrors < 0.0;
}

}  // namespace

std::vector<std::int32_t> ClipCapLoop(const std::vector<std::int32_t>& loop,
                                      const std::vector<Vec2>& Q) {
    std::optional<EarTree> tree;  // one per loop, for both orientations
    const bool inRange = CoordinatesInRange(Q);
    const int convexTurn = StrictlyConvexTurn(Q, inRange);
    // A is taken only when it has strictly more entries than B. Clipping removes one entry per
    // triangle and stops below three, so no result exceeds 3 * (n - 2): when B reaches that, A
    // cannot win and is not computed (on a consistently wound mesh B is the winding that follows
    // the loop, so this spares the other orientation's whole walk). When B is one triangle short
    // (a sliver along straight runs of the outline), A would have to clip the whole loop to win,
    // which a loop wound B's way beyond the float error cannot give.
    std::vector<std::int32_t> B = FillCap(loop, Q, false, tree, convexTurn, inRange);
    const std::size_t most = loop.size() >= 3 ? 3 * (loop.size() - 2) : 0;
    if (B.size() >= most)
        return B;
    if (B.size() + 3 == most && OrientationACannotFinish(Q, inRange))
        return B;
    std::vector<std::int32_t> A = FillCap(loop, Q, true, tree, convexTurn, inRange);
    return A.size() > B.size() ? A : B;
}

std::vector<std::int32_t> SliceTarget::FillCapByTriangles(const std::vector<std::int32_t>& capEdge,
                                                          const std::vector<Vec2>& P,
                                                          bool clockWise) {
    std::optional<EarTree> tree;
    const bool inRange = CoordinatesInRange(P);
    return FillCap(capEdge, P, clockWise, tree, StrictlyConvexTurn(P, inRange), inRange);
}

}  // namespace sd::slicing

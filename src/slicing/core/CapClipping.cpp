// Cap clipping on plain data: the ear walk over a linked list (instead of deletions from the middle
// of arrays), and the "no other loop point strictly inside the ear" test, answered exactly but
// mostly without scanning: the live points of small loops are scanned; larger loops use the grid
// cells under an ear of modest size, or a 2D k-d tree with live counts (built only when a loop
// first needs it) for a large one; a loop proven strictly convex proves every ear empty in O(1),
// and on a nearly convex one the sweep of each fan does. Everything gives exactly the output of
// the literal procedure (see tests/slicing/).
#include "slicing/core/CapClipping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "slicing/core/SlicePredicates.h"
#include "slicing/core/SliceTarget.h"

namespace sd::slicing {

namespace {
constexpr std::int32_t kLinearEarTest = 40;  // below this many live points the tree does not pay

// A uniform grid (for most ears) and a 2D k-d tree (built on first use) over the points of one
// loop, with live counts, answering "is any live point strictly inside this ear". Pruning is
// exact: a cell is skipped only when it lies outside the ear's bounding box, a node only when no
// point in its box can pass `EarStrictlyContains` (outside the ear's bounding box, or beyond one
// edge by more than the float error of the edge test).
class EarTree {
public:
    explicit EarTree(const std::vector<Vec2>& pts) : pts_(pts) {
        const std::size_t n = pts.size();
        std::vector<std::int32_t> ids;
        ids.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // A point with a NaN coordinate is never strictly inside anything.
            if (!std::isnan(pts[i].x) && !std::isnan(pts[i].y))
                ids.push_back(static_cast<std::int32_t>(i));
        }
        order_ = std::move(ids);
        removed_.assign(n, 0);
        BuildGrid();
    }

    void Remove(std::int32_t i) {
        if (removed_[i])
            return;
        removed_[i] = 1;
        if (!cellSlot_.empty() && cellSlot_[i] >= 0)
            cellPts_[cellSlot_[i]] = Vec2(std::numeric_limits<float>::quiet_NaN());
        if (nodes_.empty())
            return;  // the tree takes the removed points out of its counts when it is built
        for (std::int32_t node = leafOf_[i]; node >= 0; node = nodes_[node].parent)
            --nodes_[node].live;
    }

    // Every point live again (the second orientation of the same loop reuses the structures).
    void Reset() {
        removed_.assign(removed_.size(), 0);
        for (std::size_t k = 0; k < cellPts_.size(); ++k) cellPts_[k] = pts_[cellItems_[k]];
        for (Node& n : nodes_) n.live = n.end - n.begin;
    }

    bool TreeBuilt() const { return !nodes_.empty(); }

    // Whether a live point other than entries a, b, c and not at their positions is strictly
    // inside the ear (A, B, C) with orientation z, when the ear is small enough for the grid (the
    // common case along a wiggly outline); nothing when it is not.
    std::optional<bool> GridAnswer(std::int32_t a, std::int32_t b, std::int32_t c, float z) {
        if (order_.empty())
            return false;
        if (cellStart_.empty())
            return std::nullopt;
        const Vec2 lo = glm::min(glm::min(pts_[a], pts_[b]), pts_[c]);
        const Vec2 hi = glm::max(glm::max(pts_[a], pts_[b]), pts_[c]);
        long x0, x1, y0, y1;
        if (cellX_[a] >= 0 && cellX_[b] >= 0 && cellX_[c] >= 0) {
            // Cell is monotonic, so the box's cells are the corners' least and greatest.
            x0 = std::min({cellX_[a], cellX_[b], cellX_[c]});
            x1 = std::max({cellX_[a], cellX_[b], cellX_[c]});
            y0 = std::min({cellY_[a], cellY_[b], cellY_[c]});
            y1 = std::max({cellY_[a], cellY_[b], cellY_[c]});
        } else {  // a corner with a NaN coordinate
            x0 = Cell(lo.x, gridMin_.x, gridW_);
            x1 = Cell(hi.x, gridMin_.x, gridW_);
            y0 = Cell(lo.y, gridMin_.y, gridH_);
            y1 = Cell(hi.y, gridMin_.y, gridH_);
        }
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kGridCells)
            return std::nullopt;
        return GridInside(a, b, c, z, lo, hi, x0, x1, y0, y1);
    }

    // The same question answered by the k-d tree (built on first use), for any ear.
    bool TreeInside(std::int32_t a, std::int32_t b, std::int32_t c, float z) {
        if (order_.empty())
            return false;
        if (nodes_.empty())
            BuildTree();
        q_.A = pts_[a];
        q_.B = pts_[b];
        q_.C = pts_[c];
        q_.a = a;
        q_.b = b;
        q_.c = c;
        q_.z = z;
        q_.min = glm::min(glm::min(q_.A, q_.B), q_.C);
        q_.max = glm::max(glm::max(q_.A, q_.B), q_.C);
        const double sign = z > 0.0f ? 1.0 : -1.0;
        const Vec2* corner[3] = {&q_.A, &q_.B, &q_.C};
        for (int e = 0; e < 3; ++e) {
            const Vec2& s = *corner[e];
            const Vec2& t = *corner[(e + 1) % 3];
            q_.sx[e] = s.x;
            q_.sy[e] = s.y;
            // The float edge vector, exactly as the edge test computes it, turned so that the
            // inner side is positive: value(p) = ky (p.y - s.y) + kx (p.x - s.x).
            const double ex = static_cast<double>(t.x - s.x);
            const double ey = static_cast<double>(t.y - s.y);
            q_.ky[e] = sign * ex;
            q_.kx[e] = -sign * ey;
            // Only points inside the ear's bounding box can pass, so the float error of the test
            // (below ~3.1 * 2^-24 * mag) is bounded once per ear over that box; a wide margin.
            const double dx =
                std::max(std::fabs(double(q_.min.x) - s.x), std::fabs(double(q_.max.x) - s.x));
            const double dy =
                std::max(std::fabs(double(q_.min.y) - s.y), std::fabs(double(q_.max.y) - s.y));
            q_.tol[e] = 1e-6 * (std::fabs(ex) * dy + std::fabs(ey) * dx) + 1e-30;
        }
        return Query(0);
    }

private:
    static constexpr std::int32_t kLeaf = 8;
    // Ears over at most this many grid cells scan the cells: with about one point per cell that
    // stays cheaper than a tree walk, and on a wavy outline of a few hundred points it spares
    // building the tree at all.
    static constexpr long kGridCells = 256;

    // The tree is built on the first ear too large for the grid (many loops never have one), with
    // the points already clipped taken out of the live counts.
    void BuildTree() {
        leafOf_.assign(pts_.size(), -1);
        nodes_.reserve(2 * (order_.size() / kLeaf + 1) + 1);
        Build(0, static_cast<std::int32_t>(order_.size()), -1);
        for (std::size_t i = 0; i < removed_.size(); ++i) {
            if (!removed_[i])
                continue;
            for (std::int32_t node = leafOf_[i]; node >= 0; node = nodes_[node].parent)
                --nodes_[node].live;
        }
    }

    // Cell of a coordinate; monotonic in the coordinate, so the cells under an ear's bounding box
    // hold every point inside that box. Clamped to the grid.
    long Cell(float v, float origin, long count) const {
        const float f = (v - origin) * cellScale_;
        if (!(f >= 0.0f))
            return 0;  // also NaN
        // Truncation is the floor here (f >= 0), without a call to floor.
        return f >= static_cast<float>(count - 1) ? count - 1 : static_cast<long>(f);
    }

    // A uniform grid with cells about one outline segment long, in CSR form.
    void BuildGrid() {
        const std::size_t n = order_.size();
        if (n < 64)
            return;
        gridMin_ = Vec2(std::numeric_limits<float>::max());
        Vec2 gmax(std::numeric_limits<float>::lowest());
        for (std::int32_t i : order_) {
            gridMin_ = glm::min(gridMin_, pts_[i]);
            gmax = glm::max(gmax, pts_[i]);
        }
        // The root mean square of the segment lengths (one square root; it only sizes the cells,
        // and a cut loop's segments are of much the same length).
        double squares = 0;
        for (std::size_t i = 1; i < pts_.size(); ++i) {
            const Vec2 d = pts_[i] - pts_[i - 1];
            if (std::isfinite(d.x) && std::isfinite(d.y))
                squares += double(d.x) * d.x + double(d.y) * d.y;
        }
        const double extentX = double(gmax.x) - gridMin_.x, extentY = double(gmax.y) - gridMin_.y;
        double size = std::sqrt(squares / static_cast<double>(pts_.size()));
        // At most about 4 cells per point.
        const double minSize = std::sqrt(extentX * extentY / (4.0 * static_cast<double>(n)));
        size = std::max(size, minSize);
        if (!(size > 0.0) || !std::isfinite(size) || !std::isfinite(extentX) ||
            !std::isfinite(extentY))
            return;
        cellScale_ = static_cast<float>(1.0 / size);
        if (!(cellScale_ > 0.0f) || !std::isfinite(cellScale_))
            return;
        gridW_ = static_cast<long>(extentX / size) + 1;
        gridH_ = static_cast<long>(extentY / size) + 1;
        if (gridW_ * gridH_ > static_cast<long>(8 * n + 64))
            return;  // degenerate spread: tree only
        cellStart_.assign(static_cast<std::size_t>(gridW_ * gridH_ + 1), 0);
        cellX_.assign(pts_.size(), -1);
        cellY_.assign(pts_.size(), -1);
        const auto cellOf = [&](std::int32_t i) {
            return static_cast<std::size_t>(cellY_[i]) * static_cast<std::size_t>(gridW_) +
                   static_cast<std::size_t>(cellX_[i]);
        };
        for (std::int32_t i : order_) {
            cellX_[i] = static_cast<std::int32_t>(Cell(pts_[i].x, gridMin_.x, gridW_));
            cellY_[i] = static_cast<std::int32_t>(Cell(pts_[i].y, gridMin_.y, gridH_));
            ++cellStart_[cellOf(i) + 1];
        }
        for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        cellItems_.resize(n);
        std::vector<std::int32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
        for (std::int32_t i : order_) cellItems_[fill[cellOf(i)]++] = i;
        cellPts_.resize(n);
        cellSlot_.assign(pts_.size(), -1);
        for (std::size_t k = 0; k < n; ++k) {
            cellPts_[k] = pts_[cellItems_[k]];
            cellSlot_[cellItems_[k]] = static_cast<std::int32_t>(k);
        }
    }

    bool GridInside(std::int32_t a, std::int32_t b, std::int32_t c, float z, Vec2 lo, Vec2 hi,
                    long x0, long x1, long y0, long y1) {
        const Vec2 A = pts_[a], B = pts_[b], C = pts_[c];
        // The ear's own corners are in its box and would each take the edge tests (which they
        // fail): hidden as clipped points for the scan instead.
        const std::int32_t own[3] = {cellSlot_[a], cellSlot_[b], cellSlot_[c]};
        for (const std::int32_t k : own)
            if (k >= 0)
                cellPts_[k] = Vec2(std::numeric_limits<float>::quiet_NaN());
        bool inside = false;
        for (long y = y0; y <= y1 && !inside; ++y) {
            // The cells x0..x1 of one row are one run of the cell lists.
            const std::size_t row = static_cast<std::size_t>(y * gridW_);
            const std::int32_t end = cellStart_[row + static_cast<std::size_t>(x1) + 1];
            for (std::int32_t k = cellStart_[row + static_cast<std::size_t>(x0)]; k < end; ++k) {
                const Vec2 p = cellPts_[k];
                // Outside the ear's box the exact test fails anyway: the cheapest filter first.
                // A clipped point is NaN here and fails it too.
                if (!(p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y))
                    continue;
                // Points at the corners' positions fail the edge tests.
                if (EarSidesContain(A, B, C, z, p)) {
                    inside = true;
                    break;
                }
            }
        }
        if (own[0] >= 0)
            cellPts_[own[0]] = A;
        if (own[1] >= 0)
            cellPts_[own[1]] = B;
        if (own[2] >= 0)
            cellPts_[own[2]] = C;
        return inside;
    }
    struct Node {
        Vec2 min, max;
        std::int32_t begin, end;  // range of order_
        std::int32_t left = -1, right = -1, parent = -1;
        std::int32_t live = 0;
    };
    struct QueryState {
        Vec2 A, B, C, min, max;
        std::int32_t a, b, c;
        float z;
        double sx[3], sy[3], kx[3], ky[3], tol[3];
    };

    std::int32_t Build(std::int32_t begin, std::int32_t end, std::int32_t parent) {
        const std::int32_t id = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back({});
        Node node;
        node.begin = begin;
        node.end = end;
        node.parent = parent;
        node.live = end - begin;
        node.min = node.max = pts_[order_[begin]];
        for (std::int32_t i = begin; i < end; ++i) {
            node.min = glm::min(node.min, pts_[order_[i]]);
            node.max = glm::max(node.max, pts_[order_[i]]);
        }
        if (end - begin <= kLeaf) {
            for (std::int32_t i = begin; i < end; ++i) leafOf_[order_[i]] = id;
        } else {
            const int axis = (node.max.x - node.min.x) >= (node.max.y - node.min.y) ? 0 : 1;
            const std::int32_t mid = begin + (end - begin) / 2;
            std::nth_element(
                order_.begin() + begin, order_.begin() + mid, order_.begin() + end,
                [&](std::int32_t l, std::int32_t r) { return pts_[l][axis] < pts_[r][axis]; });
            node.left = Build(begin, mid, id);
            node.right = Build(mid, end, id);
        }
        nodes_[id] = node;
        return id;
    }

    // True when every point of the box that lies in the ear's bounding box (no other can pass)
    // fails the strict test of some edge.
    bool BeyondAnEdge(const Node& n) const {
        const Vec2 lo = glm::max(n.min, q_.min), hi = glm::min(n.max, q_.max);
        for (int e = 0; e < 3; ++e) {
            // The edge test is linear in the point: its largest value over the box is at a corner.
            const double kx = q_.kx[e], ky = q_.ky[e];
            const double px = kx >= 0 ? hi.x : lo.x;
            const double py = ky >= 0 ? hi.y : lo.y;
            const double best = ky * (py - q_.sy[e]) + kx * (px - q_.sx[e]);
            if (best + q_.tol[e] < 0.0)
                return true;
        }
        return false;
    }

    bool Query(std::int32_t root) const {
        // Iterative depth-first walk; a node is opened only when it has live points, meets the
        // ear's bounding box and is not wholly beyond one of its edges.
        std::int32_t stack[64];
        int top = 0;
        stack[top++] = root;
        const Vec2 qmin = q_.min, qmax = q_.max;
        while (top > 0) {
            const Node& n = nodes_[stack[--top]];
            if (n.live == 0)
                continue;
            if (n.max.x < qmin.x || n.min.x > qmax.x || n.max.y < qmin.y || n.min.y > qmax.y)
                continue;
            if (BeyondAnEdge(n))
                continue;
            if (n.left < 0) {
                for (std::int32_t k = n.begin; k < n.end; ++k) {
                    const std::int32_t i = order_[k];
                    if (i == q_.a || i == q_.b || i == q_.c)
                        continue;
                    if (removed_[i])
                        continue;
                    const Vec2& p = pts_[i];
                    if (EarStrictlyContains(q_.A, q_.B, q_.C, q_.z, qmin, qmax, p))
                        return true;
                }
                continue;
            }
            stack[top++] = n.right;
            stack[top++] = n.left;
        }
        return false;
    }

    const std::vector<Vec2>& pts_;
    std::vector<std::int32_t> order_;
    std::vector<Node> nodes_;
    std::vector<std::int32_t> leafOf_;
    std::vector<std::uint8_t> removed_;
    QueryState q_{};
    // The grid (empty when not built).
    Vec2 gridMin_{0.0f};
    float cellScale_ = 1.0f;  // cells per unit of length
    long gridW_ = 0, gridH_ = 0;
    std::vector<std::int32_t> cellStart_, cellItems_;
    std::vector<Vec2> cellPts_;  // the points of cellItems_, in that order; NaN once clipped
    std::vector<std::int32_t> cellSlot_;       // each point's entry in cellItems_ (-1: none)
    std::vector<std::int32_t> cellX_, cellY_;  // each point's cell (-1: NaN, in no cell)
};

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

// The clipping walks a fan: while ears pass, the apex stays and p1, p2 step back along the loop,
// so the live points other than the ear's corners are always a prefix of the chain that followed
// the apex when the fan began (from next[apex] on). On a nearly convex outline (a fine mesh cut
// through gives one whose float corners turn a hair the wrong way here and there, which defeats
// the whole-loop proof) that chain, seen from the apex, sweeps round less than half a turn, and
// an ear is proven empty when every point of the prefix lies at least kMargin radians on the far
// side of the diagonal apex-p2: the ear's first edge test computes (p2 - apex) x (q - apex) in
// floats, which with coordinates in range errs by at most 3.0001 * 2^-24 * |p2 - apex| |q - apex|,
// far below sin(kMargin) times the same, so its float value has the far side's sign and the
// strict test fails. Angles are measured as diamond angles t in (-2, 2] (a half turn is exactly
// 2, and dt/dangle lies in [1/2, 1], so a difference of t at least kMargin from 0 and from 2 is
// at least kMargin radians from 0 and from half a turn), in doubles from double differences
// (errors near 1e-15); prefix maxima and minima make each ear's test O(1). Where a fold of the
// outline leaves a few points on the wrong side of some diagonals, a min/max tree over the angles
// finds them and only those take the exact test (given up on when they are many). The chain is
// measured only for an ear too large for the grid, and then only when the k-d tree is not built yet
// or the fan has passed kFanEars ears and a sixteenth of the live points (so measuring costs a few
// divisions per ear the exact test already took, and fans on wiggly outlines little).
class FanProof {
public:
    static constexpr int kFanEars = 16;

    static constexpr int kMaxCandidates = 16;  // more left for the exact test: the grid or tree

    // A new fan starts at `apex`.
    void Start() {
        ears_ = 0;
        misses_ = 0;
        measured_ = false;
    }

    // Called after each ear of the fan was tested by the exact test and clipped.
    void CountEar() { ++ears_; }

    // Worth measuring for an ear the k-d tree would have to answer: the tree is not built yet
    // (measuring costs less than building it, and a proof may spare it for good), or the fan is
    // long.
    bool Worth(std::int32_t live, bool treeUnbuilt) const {
        return !measured_ && (treeUnbuilt || (ears_ >= kFanEars && ears_ >= live / 16));
    }

    // Measures the chain next[apex] ... p2 (inclusive) from the apex.
    void Measure(const std::vector<Vec2>& P, const std::vector<std::int32_t>& next,
                 std::int32_t apex, std::int32_t p2) {
        measured_ = true;
        phi_.clear();
        hi_.clear();
        lo_.clear();
        ids_.clear();
        const Vec2 A = P[apex];
        bool haveRef = false;
        double rx = 0, ry = 0;
        double hi = -kInf, lo = kInf;
        for (std::int32_t j = next[apex];; j = next[j]) {
            const double vx = double(P[j].x) - A.x, vy = double(P[j].y) - A.y;
            double phi = std::numeric_limits<double>::quiet_NaN();  // at the apex: no direction
            if (vx != 0.0 || vy != 0.0) {
                if (!haveRef) {
                    rx = vx;
                    ry = vy;
                    haveRef = true;
                }
                phi = DiamondAngle(rx * vx + ry * vy, rx * vy - ry * vx);
                // Points at the apex's position never count as inside; the rest bound the sweep.
                hi = std::max(hi, phi);
                lo = std::min(lo, phi);
            }
            phi_.push_back(phi);
            hi_.push_back(hi);
            lo_.push_back(lo);
            ids_.push_back(j);
            if (j == p2)
                break;
        }
        k2_ = static_cast<std::int32_t>(phi_.size()) - 1;
        // The min/max tree over the angles, leaves from `leaves_` on; a point at the apex's
        // position counts as neither.
        leaves_ = 1;
        while (leaves_ < phi_.size()) leaves_ *= 2;
        treeLo_.assign(2 * leaves_, kInf);
        treeHi_.assign(2 * leaves_, -kInf);
        for (std::size_t k = 0; k < phi_.size(); ++k) {
            if (!std::isnan(phi_[k]))
                treeLo_[leaves_ + k] = treeHi_[leaves_ + k] = phi_[k];
        }
        for (std::size_t v = leaves_; v-- > 1;) {
            treeLo_[v] = std::min(treeLo_[2 * v], treeLo_[2 * v + 1]);
            treeHi_[v] = std::max(treeHi_[2 * v], treeHi_[2 * v + 1]);
        }
    }

    // Whether the ear (apex, p2, p1) with corner value z is proven empty; p2 is the point the
    // chain reached at `Measure` or one clipped step further back for each ear since.
    bool Empty(float z) const {
        if (k2_ <= 0)
            return k2_ == 0;  // no point before p2: nothing else is live
        const double phi2 = phi_[k2_];
        const double hi = hi_[k2_ - 1], lo = lo_[k2_ - 1];
        if (!(hi >= lo))
            return true;  // every other point sits at the apex
        // Far side: the exact (p2 - apex) x (q - apex) has the sign opposite to z.
        if (z > 0.0f)
            return phi2 - hi > kMargin && phi2 - lo < kHalfTurn - kMargin;
        return lo - phi2 > kMargin && hi - phi2 < kHalfTurn - kMargin;
    }

    // When `Empty` fails: the points (loop indexes) of the chain before p2 that the sweep does
    // not rule out, if there are at most kMaxCandidates (false otherwise, and from the second
    // such ear of the fan on without looking).
    bool Candidates(float z, std::vector<std::int32_t>& out) {
        out.clear();
        if (misses_ >= 2 || k2_ <= 0 || std::isnan(phi_[k2_]))
            return false;
        const double phi2 = phi_[k2_];
        // Ruled out: s * (phi2 - phi) in (kMargin, kHalfTurn - kMargin), s = +1 when z > 0.
        const double a = z > 0.0f ? phi2 - kHalfTurn + kMargin : phi2 + kMargin;
        const double b = z > 0.0f ? phi2 - kMargin : phi2 + kHalfTurn - kMargin;
        const std::size_t end = static_cast<std::size_t>(k2_);
        struct Item {
            std::size_t node, first, width;
        };
        Item stack[64];
        int top = 0;
        stack[top++] = {1, 0, leaves_};
        while (top > 0) {
            const Item it = stack[--top];
            if (it.first >= end || !(treeLo_[it.node] <= a || treeHi_[it.node] >= b))
                continue;
            if (it.width == 1) {
                if (out.size() >= kMaxCandidates) {
                    ++misses_;
                    return false;
                }
                out.push_back(ids_[it.first]);
                continue;
            }
            const std::size_t half = it.width / 2;
            stack[top++] = {2 * it.node + 1, it.first + half, half};
            stack[top++] = {2 * it.node, it.first, half};
        }
        return true;
    }

    bool Measured() const { return measured_; }
    // p1 was clipped: p2 becomes the next p1, the chain loses its last point.
    void Step() { --k2_; }

private:
    static constexpr double kMargin = 1e-6;
    static constexpr double kHalfTurn = 2.0;  // in diamond angle

    // The diamond angle of the direction (c, s): monotonic in the angle over (-pi, pi].
    static double DiamondAngle(double c, double s) {
        const double p = s / (std::fabs(c) + std::fabs(s));
        if (c >= 0.0)
            return p;
        return s >= 0.0 ? 2.0 - p : -2.0 - p;
    }
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    int ears_ = 0, misses_ = 0;
    bool measured_ = false;
    std::int32_t k2_ = -1;
    std::size_t leaves_ = 1;
    std::vector<double> phi_, hi_, lo_, treeLo_, treeHi_;
    std::vector<std::int32_t> ids_;
};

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
            if (pass && z != 0.0f)  // a zero-area ear contains nothing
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

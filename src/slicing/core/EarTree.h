#pragma once
/// The "is any live loop point strictly inside this ear" query of cap clipping, for large loops:
/// a uniform grid for small ears and a k-d tree with live counts for the rest. Any thread; one
/// loop's clipping at a time.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/math/Math.h"
#include "slicing/core/SlicePredicates.h"

namespace sd::slicing {

// A uniform grid (for most ears) and a 2D k-d tree (built on first use) over the points of one
// loop, with live counts, answering "is any live point strictly inside this ear". Pruning is
// exact: a cell is skipped only when it lies outside the ear's bounding box, a node only when no
// point in its box can pass `EarStrictlyContains` (outside the ear's bounding box, or beyond one
// edge by more than the float error of the edge test).
//
// Both hold each position once (a site), live while any loop point there is: points at one
// position are all inside an ear or all not, and a loop over many coincident outlines (copies of
// a mesh at one place) has hundreds of points at every position, which would otherwise all be
// tested by every ear near them.
class EarTree {
public:
    explicit EarTree(const std::vector<Vec2>& pts) : loop_(pts) {
        const std::size_t n = pts.size();
        site_.assign(n, -1);
        pts_.reserve(n);
        count_.reserve(n);
        // Sites by position in an open-addressing table at most half full.
        std::size_t slots = 16;
        while (slots < 2 * n) slots *= 2;
        std::vector<std::uint64_t> keys(slots);
        std::vector<std::int32_t> sites(slots, -1);
        for (std::size_t i = 0; i < n; ++i) {
            // A point with a NaN coordinate is never strictly inside anything: no site.
            if (std::isnan(pts[i].x) || std::isnan(pts[i].y))
                continue;
            // By value (-0 as 0): equal keys are the same position to the edge tests.
            const std::uint64_t key =
                (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(pts[i].x + 0.0f)) << 32) |
                std::bit_cast<std::uint32_t>(pts[i].y + 0.0f);
            std::size_t at =
                static_cast<std::size_t>((key ^ (key >> 29)) * 0x9e3779b97f4a7c15ull >> 40) &
                (slots - 1);
            while (sites[at] >= 0 && keys[at] != key) at = (at + 1) & (slots - 1);
            if (sites[at] < 0) {
                keys[at] = key;
                sites[at] = static_cast<std::int32_t>(pts_.size());
                pts_.push_back(pts[i]);
                count_.push_back(0);
            }
            site_[i] = sites[at];
            ++count_[static_cast<std::size_t>(sites[at])];
        }
        order_.resize(pts_.size());
        for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = static_cast<std::int32_t>(k);
        live_ = count_;
        removed_.assign(pts_.size(), 0);
        pointRemoved_.assign(n, 0);
        BuildGrid();
    }

    // Loop point i was clipped; its site dies with the last point there.
    void Remove(std::int32_t p) {
        const std::int32_t i = site_[p];
        if (i < 0 || pointRemoved_[p])
            return;
        pointRemoved_[p] = 1;
        if (--live_[i] > 0)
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
        pointRemoved_.assign(pointRemoved_.size(), 0);
        live_ = count_;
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
        const Vec2 lo = glm::min(glm::min(loop_[a], loop_[b]), loop_[c]);
        const Vec2 hi = glm::max(glm::max(loop_[a], loop_[b]), loop_[c]);
        long x0, x1, y0, y1;
        const std::int32_t sa = site_[a], sb = site_[b], sc = site_[c];
        if (sa >= 0 && sb >= 0 && sc >= 0) {
            // Cell is monotonic, so the box's cells are the corners' least and greatest.
            x0 = std::min({cellX_[sa], cellX_[sb], cellX_[sc]});
            x1 = std::max({cellX_[sa], cellX_[sb], cellX_[sc]});
            y0 = std::min({cellY_[sa], cellY_[sb], cellY_[sc]});
            y1 = std::max({cellY_[sa], cellY_[sb], cellY_[sc]});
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
        q_.A = loop_[a];
        q_.B = loop_[b];
        q_.C = loop_[c];
        q_.a = site_[a];
        q_.b = site_[b];
        q_.c = site_[c];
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
        for (std::size_t i = 1; i < loop_.size(); ++i) {
            const Vec2 d = loop_[i] - loop_[i - 1];
            if (std::isfinite(d.x) && std::isfinite(d.y))
                squares += double(d.x) * d.x + double(d.y) * d.y;
        }
        const double extentX = double(gmax.x) - gridMin_.x, extentY = double(gmax.y) - gridMin_.y;
        double size = std::sqrt(squares / static_cast<double>(loop_.size()));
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
        const Vec2 A = loop_[a], B = loop_[b], C = loop_[c];
        // The ear's own corners are in its box and would each take the edge tests (which they
        // fail): hidden as clipped points for the scan instead.
        const auto slot = [&](std::int32_t p) { return site_[p] < 0 ? -1 : cellSlot_[site_[p]]; };
        const std::int32_t own[3] = {slot(a), slot(b), slot(c)};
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

    const std::vector<Vec2>& loop_;           // the loop's points
    std::vector<Vec2> pts_;                   // the sites' positions
    std::vector<std::int32_t> site_;          // each loop point's site (-1: NaN, none)
    std::vector<std::int32_t> count_, live_;  // points per site, and those not clipped yet
    std::vector<std::uint8_t> pointRemoved_;  // per loop point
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

}  // namespace sd::slicing

#pragma once
/// The proof that spares the exact ear test along the fans of a nearly convex cap loop. Any
/// thread; one loop's clipping at a time.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/Math.h"

namespace sd::slicing {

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
        // The chain is at most the loop: room for it at once.
        for (auto* list : {&phi_, &hi_, &lo_}) list->reserve(P.size());
        ids_.reserve(P.size());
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

}  // namespace sd::slicing

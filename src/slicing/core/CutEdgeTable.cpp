/*
 * Numbers a cut's edges in order of first appearance, using an open-addressing table with linear
 * probing. Start must run first: it binds the caller's list, whose size gives both the next number
 * and the table's load, so nothing else may resize that list during the cut.
 */
#include "slicing/core/CutEdgeTable.h"

#include <bit>

namespace sd::slicing {

namespace {
constexpr std::uint64_t kEmpty = ~0ull;

// Sorting the ends gives (7, 3) and (3, 7) one key; only (-1, -1) would equal kEmpty.
inline std::uint64_t PairKey(std::int32_t x, std::int32_t y) {
    const auto a = static_cast<std::uint32_t>(x < y ? x : y);
    const auto b = static_cast<std::uint32_t>(x < y ? y : x);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

inline std::size_t Hash(std::uint64_t k) {
    // The mask keeps only low bits, so the shifts must bring the smaller vertex down from the high
    // half.
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
}
}  // namespace

void CutEdgeTable::Start(std::vector<IndexVector>& crossEdges, std::size_t expectedEdges) {
    edges_ = &crossEdges;
    edges_->clear();
    const std::size_t slots = std::bit_ceil(expectedEdges * 2);
    keys_.assign(slots, kEmpty);  // within the room of the previous cut: no allocation
    values_.resize(slots);        // read only where a key is set
    mask_ = slots - 1;
}

void CutEdgeTable::Rehash(std::size_t slots) {
    std::vector<std::uint64_t> oldKeys = std::move(keys_);
    std::vector<std::int32_t> oldValues = std::move(values_);
    keys_.assign(slots, kEmpty);
    values_.assign(slots, -1);
    mask_ = slots - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
        if (oldKeys[i] == kEmpty)
            continue;
        std::size_t s = Hash(oldKeys[i]) & mask_;
        while (keys_[s] != kEmpty) s = (s + 1) & mask_;
        keys_[s] = oldKeys[i];
        values_[s] = oldValues[i];
    }
}

int CutEdgeTable::GetOrAdd(std::int32_t x, std::int32_t y) {
    const std::uint64_t k = PairKey(x, y);
    std::size_t s = Hash(k) & mask_;
    while (keys_[s] != kEmpty) {
        if (keys_[s] == k)
            return values_[s];
        s = (s + 1) & mask_;
    }
    const int n = static_cast<int>(edges_->size());
    // Stored in the caller's order, so the first call fixes the edge's direction.
    edges_->emplace_back(x, y);
    keys_[s] = k;
    values_[s] = n;
    // Staying at most half full ensures every probe ends: with 128 slots, the 65th edge doubles
    // them.
    if (edges_->size() * 2 > keys_.size())
        Rehash(keys_.size() * 2);
    return n;
}

}  // namespace sd::slicing

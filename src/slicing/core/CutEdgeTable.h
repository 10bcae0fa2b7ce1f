#pragma once
/// The cut-edge numbers of one cut: a hash table keyed by the unordered vertex pair, so looking an
/// edge up costs O(1) instead of a linear search, with the same numbers (an edge is
/// stored once, so the first match of the search is the only one). Worker; plain data.

#include <cstdint>
#include <vector>

#include "slicing/core/IndexVector.h"

namespace sd::slicing {

class CutEdgeTable {
public:
    /// Starts a new cut whose edges are appended to `crossEdges` (cleared here), with room for
    /// `expectedEdges` at most half full; the table's own room is kept from cut to cut.
    void Start(std::vector<IndexVector>& crossEdges, std::size_t expectedEdges = 64);

    /// The number of cut edge (x, y) in either order; appends (x, y) when it is new.
    int GetOrAdd(std::int32_t x, std::int32_t y);

private:
    void Rehash(std::size_t slots);

    std::vector<IndexVector>* edges_ = nullptr;
    std::vector<std::uint64_t> keys_;   // unordered pair; kEmpty for a free slot
    std::vector<std::int32_t> values_;  // cut-edge number
    std::size_t mask_ = 0;
};

}  // namespace sd::slicing

#pragma once
/// A pair of vertex (or cut-edge) numbers. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace sd::slicing {

/// For a cut edge, `From` is the vertex on the negative side and `To` the one on the positive side;
/// for an outline segment they are two cut-edge numbers or two vertex indexes.
struct IndexVector {
    std::int32_t From = 0;
    std::int32_t To = 0;

    IndexVector() = default;
    IndexVector(std::int32_t from, std::int32_t to) : From(from), To(to) {}

    /// The same two numbers in either order.
    bool Equals(const IndexVector& o) const {
        return (From == o.From && To == o.To) || (From == o.To && To == o.From);
    }
    /// The same numbers in the same order.
    bool ExactEquals(const IndexVector& o) const { return From == o.From && To == o.To; }
    /// At least one number in common.
    bool PartalEquals(const IndexVector& o) const {
        return From == o.From || From == o.To || To == o.From || To == o.To;
    }
    /// Position of the first entry that `Equals` this pair, else -1; a linear search from the front
    /// (the slicing core itself looks cut edges up in a hash table, see `SliceTarget`).
    int GetEqualsIndex(const std::vector<IndexVector>& indexVectors) const;
    /// "(" From " -> " To ")".
    std::string ToString() const;

    bool operator==(const IndexVector&) const = default;
};

}  // namespace sd::slicing

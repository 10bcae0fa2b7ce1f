/*
 * Searches a list for a pair regardless of its direction, and formats a pair as text.
 */
#include "slicing/core/IndexVector.h"

namespace sd::slicing {

int IndexVector::GetEqualsIndex(const std::vector<IndexVector>& indexVectors) const {
    for (std::size_t i = 0; i < indexVectors.size(); ++i) {
        if (Equals(indexVectors[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// From 3 and To 7 give "(3 -> 7)".
std::string IndexVector::ToString() const {
    return "(" + std::to_string(From) + " -> " + std::to_string(To) + ")";
}

}  // namespace sd::slicing

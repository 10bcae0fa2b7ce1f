#include "slicing/core/IndexVector.h"

#include <cstdio>

namespace sd::slicing {

int IndexVector::GetEqualsIndex(const std::vector<IndexVector>& indexVectors) const {
    for (std::size_t i = 0; i < indexVectors.size(); ++i) {
        if (Equals(indexVectors[i]))
            return static_cast<int>(i);
    }
    return -1;
}

std::string IndexVector::ToString() const {
    // One formatted write: chained std::string concatenation trips GCC 12's false -Wrestrict at
    // -O3.
    char text[64];
    std::snprintf(text, sizeof text, "(%d -> %d)", From, To);
    return text;
}

}  // namespace sd::slicing

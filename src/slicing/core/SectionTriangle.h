#pragma once
/// A triangle template of a divided triangle: each corner is either a mesh vertex
/// index (a fixed corner) or a cut-edge number waiting for its section vertex (a dynamic corner).
/// Any thread.

#include <array>
#include <cstdint>
#include <initializer_list>

namespace sd::slicing {

/// A short list (at most three) of corner positions 0, 1, 2; no heap use.
class CornerList {
public:
    CornerList() = default;
    CornerList(std::initializer_list<int> corners) {
        for (int c : corners) items_[count_++] = static_cast<std::uint8_t>(c);
    }
    int size() const { return count_; }
    int operator[](int i) const { return items_[i]; }
    const std::uint8_t* begin() const { return items_.data(); }
    const std::uint8_t* end() const { return items_.data() + count_; }
    bool operator==(const CornerList& o) const {
        if (count_ != o.count_)
            return false;
        for (int i = 0; i < count_; ++i)
            if (items_[i] != o.items_[i])
                return false;
        return true;
    }

private:
    std::array<std::uint8_t, 3> items_{0, 0, 0};
    std::uint8_t count_ = 0;
};

/// Every corner position is listed in exactly one of `dynamicIndexes` and `fixedIndexes`.
class SectionTriangle {
public:
    SectionTriangle() = default;
    SectionTriangle(std::int32_t i1, std::int32_t i2, std::int32_t i3, CornerList nowDynamicIndexes,
                    CornerList nowFixedIndexes)
        : indexes{i1, i2, i3}, dynamicIndexes(nowDynamicIndexes), fixedIndexes(nowFixedIndexes) {}

    std::array<std::int32_t, 3> indexes{0, 0, 0};  ///< corners in winding order
    CornerList dynamicIndexes;                     ///< corners whose entry is a cut-edge number
    CornerList fixedIndexes;                       ///< corners whose entry is a mesh vertex index

    bool operator==(const SectionTriangle&) const = default;
};

}  // namespace sd::slicing

#pragma once
/// Plain-data types shared by the slicing core: opaque engine handles and the allocator of its
/// piece lists. A mesh goes in and comes out of a mesh copy as the engine's `MeshArrays`
/// (platform/mesh), bone weights included. Any thread.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/mesh/MeshArrays.h"

namespace sd::slicing {

/// A bone (transform) of the engine, compared by identity only; 0 is the empty entry.
using BoneId = std::uint64_t;
/// A transform of the engine (the root transform of a mesh copy), compared by identity only.
using TransformId = std::uint64_t;
/// A material of the engine, compared by identity only.
using MaterialId = std::uint64_t;

/// The empty bone entry (a bone removed after a cut).
inline constexpr BoneId kNoBone = 0;

/// An allocator whose value-less construction leaves the entry unset, so that `resize` of a list
/// that is filled right afterwards does not write every entry twice.
template <typename T>
struct FillLaterAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = FillLaterAllocator<U>;
    };
    FillLaterAllocator() = default;
    template <typename U>
    FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

/// The vertex and triangle lists of the pieces of a cut. A cut sizes each list once and then
/// fills it; `resize` leaves the new entries unset.
using IndexList = std::vector<std::int32_t, FillLaterAllocator<std::int32_t>>;

}  // namespace sd::slicing

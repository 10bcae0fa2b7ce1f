#pragma once
/// Ref<T>: a weak reference to an Object that reads as empty once the object is gone.
/// Anything held across a frame, a routine wait or a thread hand-over is a Ref.
/// Main thread only.

#include <memory>
#include <type_traits>

#include "platform/core/Object.h"

namespace sd {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// Refers to `object` (null gives an empty Ref).
    Ref(T* object) : ptr_(object) {
        if (object)
            handle_ = static_cast<const Object*>(AsObject(object))->Handle();
    }
    /// A Ref to a derived type converts to a Ref to its base.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : ptr_(other.Get()), handle_(other.Get() ? other.HandleRef() : nullptr) {}

    /// The object, or null when it is gone or was never set.
    T* Get() const { return handle_ && handle_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    /// Forgets the object.
    void Reset() {
        ptr_ = nullptr;
        handle_.reset();
    }

    const std::shared_ptr<ObjectHandle>& HandleRef() const { return handle_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <typename U>
    static const Object* AsObject(U* p) {
        if constexpr (std::is_convertible_v<U*, const Object*>) {
            return static_cast<const Object*>(p);
        } else {
            // Interfaces (pointer handlers and the like) reach their object through dynamic_cast.
            return dynamic_cast<const Object*>(p);
        }
    }

    T* ptr_ = nullptr;
    std::shared_ptr<ObjectHandle> handle_;
};

/// A Ref from a raw pointer, with the type spelled once.
template <typename T>
Ref<T> MakeRef(T* object) {
    return Ref<T>(object);
}

}  // namespace sd

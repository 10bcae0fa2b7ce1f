#pragma once
/// Result: what a function that can fail in an expected way returns (a file that cannot be
/// read, a device that cannot open): either its value or one line saying why there is none.
/// The caller must look at it ([[nodiscard]]); no exception is thrown.
///
///     Result<Mesh> LoadMesh(const std::string& path) {
///         if (!Exists(path))
///             return Fail("no such file");  // converts to any Result<T>
///         return mesh;                      // success: the value itself
///     }
///
///     Result<Mesh> mesh = LoadMesh(path);
///     if (!mesh) {
///         log::Error("{}: {}", path, mesh.error());
///         return;
///     }
///     Draw(*mesh);                          // reading a failed result's value aborts
///
///     Result<> Save(...) { ...; return Ok(); }  // no value: success or a message
///
/// Header only and free of the rest of core, so libraries below core (model) use it too.
/// Copies when T copies, moves when T only moves.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace sd {

/// A failure of no particular type: `return Fail("...")` from a function returning any Result.
struct [[nodiscard]] Failure {
    std::string message;
};

/// The failure with `message` (one line).
inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

namespace detail {
/// Reading the value of a failed result is a programming error.
[[noreturn]] inline void ResultMisused(const std::string& error) {
    std::fprintf(stderr, "value of a failed Result read (it failed with: %s)\n", error.c_str());
    std::abort();
}
}  // namespace detail

template <class T = void>
class [[nodiscard]] Result {
public:
    /// Success holding `value` (anything T is made from, so `return std::make_unique<Derived>()`
    /// works for a Result<std::unique_ptr<Base>>).
    template <class U = T, class = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                    !std::is_same_v<std::decay_t<U>, Failure> &&
                                                    !std::is_same_v<std::decay_t<U>, Result>>>
    Result(U&& value) : value_(std::forward<U>(value)) {}  // NOLINT: implicit, `return value;`
    /// Failure with the message given to Fail.
    Result(Failure failure) : error_(std::move(failure.message)) {}  // NOLINT: as above
    /// Failure with `message`, for where the type is spelled out.
    static Result Fail(std::string message) { return Failure{std::move(message)}; }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    /// Why it failed; empty on success.
    const std::string& error() const { return error_; }

    /// The value; only on success.
    T& value() & {
        Check();
        return *value_;
    }
    const T& value() const& {
        Check();
        return *value_;
    }
    T&& value() && {
        Check();
        return std::move(*value_);
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    void Check() const {
        if (!value_)
            detail::ResultMisused(error_);
    }

    std::optional<T> value_;
    std::string error_;
};

/// Success or a message, nothing more.
template <>
class [[nodiscard]] Result<void> {
public:
    Result(Failure failure) : error_(std::move(failure.message)), ok_(false) {}  // NOLINT
    static Result Ok() { return Result(); }
    static Result Fail(std::string message) { return Failure{std::move(message)}; }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    /// Why it failed; empty on success.
    const std::string& error() const { return error_; }

private:
    Result() = default;

    std::string error_;
    bool ok_ = true;
};

/// Success with nothing to return.
inline Result<> Ok() {
    return Result<>::Ok();
}
/// Success holding `value`, where the type is best left to the compiler.
template <class T>
Result<std::decay_t<T>> Ok(T&& value) {
    return Result<std::decay_t<T>>(std::forward<T>(value));
}

}  // namespace sd

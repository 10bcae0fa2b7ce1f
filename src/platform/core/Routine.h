#pragma once
/// Staged routines: C++20 coroutines owned by a component. A routine is a member function
/// returning Routine, started with Component::StartRoutine; it runs at once up to its first
/// wait and then resumes on the main thread when its wait is over:
///
///     Routine C_FillBar() {
///         while (progress < 1) { co_await NextFrame{}; progress += Time::deltaTime; }
///     }
///     StartRoutine(C_FillBar());
///
/// A routine may `co_await` another Routine; the inner one runs to its end first.
/// Stopping frees the frame at once, or right after the routine suspends if it is running.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace sd {

struct RoutineEntry;

/// Handle of a started routine, for StopRoutine. Zero is no routine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle a, RoutineHandle b) { return a.id == b.id; }
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineEntry* entry = nullptr;         // the started routine this frame belongs to
        std::coroutine_handle<> continuation;  // the routine waiting for this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    /// Awaiting a routine runs it inside the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    /// Gives up ownership of the frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return static_cast<bool>(handle_); }

private:
    void Destroy() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
void WaitFrame(RoutineEntry* e, std::coroutine_handle<> leaf);
void WaitPhysicsStep(RoutineEntry* e, std::coroutine_handle<> leaf);
void WaitGameTime(RoutineEntry* e, std::coroutine_handle<> leaf, double seconds);
void WaitRealTime(RoutineEntry* e, std::coroutine_handle<> leaf, double seconds);
void WaitUntil(RoutineEntry* e, std::coroutine_handle<> leaf, std::function<bool()> pred);
}  // namespace detail

/// Resumes in the next frame, after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::WaitFrame(h.promise().entry, h); }
    void await_resume() const noexcept {}
};

/// Resumes right after the next physics step, in whichever frame it comes.
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::WaitPhysicsStep(h.promise().entry, h); }
    void await_resume() const noexcept {}
};

/// Resumes once this many seconds of game time (which follows the time scale) have passed;
/// never in the frame it was asked in, so zero means the next frame.
struct Seconds {
    double seconds = 0.0;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::WaitGameTime(h.promise().entry, h, seconds);
    }
    void await_resume() const noexcept {}
};

/// Resumes once this many seconds of real time have passed (ignores the time scale).
struct RealSeconds {
    double seconds = 0.0;
    explicit RealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::WaitRealTime(h.promise().entry, h, seconds);
    }
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame (after Update) in which the predicate is true.
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::WaitUntil(h.promise().entry, h, std::move(predicate));
    }
    void await_resume() const noexcept {}
};

}  // namespace sd

// Routines: "wait and resume" steps written as C++20 coroutines and run on a component.
//
//   Routine Rock(int incline) {
//     for (int i = 0; i < incline; ++i) { transform().Rotate({0, 0, 1}); co_await NextFrame{}; }
//     co_await Seconds{1.5};
//     co_await WaitUntil{[this] { return !hold->NotEmpty(); }};
//   }
//   rocking_ = StartRoutine(this, Rock(10));
//
// StartRoutine runs the body at once up to its first wait (a routine without waits ends inside the
// call); afterwards it is resumed in Stage::Routines, before the per-frame streams and timers.
//   NextFrame   resumes in the next frame's Routines stage (from inside a frame: the frame after it).
//   Seconds     resumes once that much frame time has passed, counted like rx timers (the frames after
//               the one it waited in); Seconds{0} resumes at the next Routines stage.
//   WaitUntil   goes on at once when the test is already true; else the test runs in every Routines
//               stage from the next frame on, and the routine resumes in the first one where it holds.
// A routine ends when its body returns, when it is stopped, or when its component's object becomes
// inactive or is destroyed (or the component itself is destroyed); it is never resumed after that and
// its frame (the body's locals) is destroyed then. Stopped from inside its own body, it finishes the
// current step and is destroyed at its next wait. Starting one on an inactive object does nothing but
// warn, as the object could never resume it. An exception that escapes a body is logged as an error.
#pragma once

#include "engine/rx/disposable.h"

#include "engine/rx/coroutine_compat.h"
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
struct NextFrame;
struct Seconds;
struct WaitUntil;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    enum class Wait : uint8_t { None, NextFrame, Seconds, Until };

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Only the engine's waits may be awaited: anything else would suspend with nobody to resume it.
    NextFrame await_transform(NextFrame w);
    Seconds await_transform(Seconds w);
    WaitUntil&& await_transform(WaitUntil&& w);
    WaitUntil& await_transform(WaitUntil& w);
    template <class T>
    void await_transform(T&&) = delete;

    // The current wait, read by the scheduler.
    Wait wait = Wait::None;
    int64_t resumePass = 0;  // NextFrame / Until: first Routines pass that may resume
    double due = 0;          // Seconds: clock time, or a delay while `relative`
    bool relative = false;
    std::function<bool()> until;
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine that was never started is destroyed unrun

  Handle Release() { return std::exchange(h_, {}); }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct Seconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitUntil {
  // A constructor, not an aggregate: GCC 12 destroys aggregate temporaries of a co_await operand twice
  // (a lambda is one too), so the test is moved in here and a temporary test must own nothing that
  // needs destroying. Capture `this` and plain values; name the lambda first to capture anything else.
  template <class F>
  requires std::is_invocable_r_v<bool, F&> WaitUntil(F&& test) : pred(std::forward<F>(test)) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "a temporary WaitUntil test may capture only pointers and plain values (see above)");
  }
  std::function<bool()> pred;
  bool await_ready() const { return !pred || pred(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

inline NextFrame Routine::promise_type::await_transform(NextFrame w) { return w; }
inline Seconds Routine::promise_type::await_transform(Seconds w) { return w; }
inline WaitUntil&& Routine::promise_type::await_transform(WaitUntil&& w) { return std::move(w); }
inline WaitUntil& Routine::promise_type::await_transform(WaitUntil& w) { return w; }

using RoutineHandle = Disposable;

// Starts `routine` on `owner` (see above); the handle stops it. Null or inactive owners log and return
// an empty handle.
RoutineHandle StartRoutine(Component* owner, Routine routine);
void StopRoutine(const RoutineHandle& handle);  // same as handle.Dispose(); harmless when ended
void StopAllRoutines(const Component* owner);
size_t RunningRoutines();  // routines that have not ended

}  // namespace engine

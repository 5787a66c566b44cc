// Timers and per-frame streams with a few operators, in the fluent shape of the reactive libraries:
//
//   rx::Timer(2.0).TakeUntilDisable(this).Subscribe([this] { Respawn(); });
//   _move = rx::EveryFrame().TakeUntilDisable(this).TakeWhile([this] { return Far(); }).Subscribe([this] { Step(); });
//
// An Observable is a description; every Subscribe starts an independent run and returns its handle.
// Operators return a new description (the one they are called on is unchanged). Each emission carries
// a counter (0, 1, 2...: the tick of an interval, the frame of a per-frame stream, 0 for a timer);
// callbacks and predicates may take it as an int64_t or take nothing.
//
// When things run (see the frame order in player_loop.h):
//   - Timers, intervals and EveryFrame run in Stage::Routines (after OnFrame, after routines);
//     EveryAfterFrame runs in Stage::AfterFrame (after OnAfterFrame).
//   - Time is the engine's frame time (Time::DeltaTime). A run counts the time of the frames after the
//     one it was started in: Timer(1) started in any stage of frame F fires in the first frame whose
//     frames F+1.. add up to 1 s (frame F+60 at 60 fps). Timer(0) fires at the next Routines stage.
//   - TimerFrames(n) fires on the n-th Routines stage after it was started (n < 1 counts as 1).
//   - Interval(p) ticks at p, 2p, 3p... after the start, at most once per frame; when frames are longer
//     than p it ticks every frame and the missed ticks are dropped. Interval(0) ticks every frame.
//   - EveryFrame / EveryAfterFrame started before their stage in a frame run in that frame's stage.
//   - Nothing started during a stage's pass runs in that same pass; emissions in one pass come in
//     order of due time, then of start.
//
// Endings. A run ends when it completes (a timer fired, a TakeWhile test failed, a bound object became
// inactive), when its handle is disposed, or when the object it was added to is destroyed. Completion
// runs the onCompleted callback of Subscribe, then the Finally steps; disposal runs only the Finally
// steps; either way they run exactly once. A run bound to a component whose component was destroyed
// on its own ends silently, without Finally: its steps usually point into that component.
//
// TakeUntilDisable(object or component) ends the run (as a completion) when the object becomes
// inactive in the hierarchy or is destroyed; a component stands for its object (its enabled flag does
// not matter). A run bound to an object that is already inactive, destroyed or null completes at once.
// Disposable::AddTo(object) instead disposes the run when the object is destroyed only, as in the
// common reactive libraries; bind both when both are meant.
#pragma once

#include "engine/core/object.h"
#include "engine/rx/disposable.h"

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class GameObject;

namespace rx {

using Predicate = std::function<bool(int64_t)>;
using OnNext = std::function<void(int64_t)>;

class Observable {
 public:
  enum class Source : uint8_t { Timer, TimerFrames, Interval, EveryFrame, EveryAfterFrame };

  // Passes an emission on only when `pred` is true (a false one is skipped; the run goes on).
  template <class F>
  Observable Where(F&& pred) const& {
    Observable o(*this);
    o.AddOp(false, std::forward<F>(pred));
    return o;
  }
  template <class F>
  Observable Where(F&& pred) && {
    return std::move(AddOp(false, std::forward<F>(pred)));
  }

  // Completes the run at the first emission for which `pred` is false (that emission is not passed on).
  template <class F>
  Observable TakeWhile(F&& pred) const& {
    Observable o(*this);
    o.AddOp(true, std::forward<F>(pred));
    return o;
  }
  template <class F>
  Observable TakeWhile(F&& pred) && {
    return std::move(AddOp(true, std::forward<F>(pred)));
  }

  // Runs `fn` once when the run ends, however it ends (several Finally steps run in the order added).
  Observable Finally(std::function<void()> fn) const& {
    Observable o(*this);
    o.AddFinally(std::move(fn));
    return o;
  }
  Observable Finally(std::function<void()> fn) && { return std::move(AddFinally(std::move(fn))); }

  // Completes the run when the object becomes inactive or is destroyed.
  Observable TakeUntilDisable(const GameObject* object) const& {
    Observable o(*this);
    o.AddUntil(object);
    return o;
  }
  Observable TakeUntilDisable(const GameObject* object) && { return std::move(AddUntil(object)); }
  Observable TakeUntilDisable(const Component* component) const& {
    Observable o(*this);
    o.AddUntil(component);
    return o;
  }
  Observable TakeUntilDisable(const Component* component) && { return std::move(AddUntil(component)); }

  // Starts a run. `onNext` takes an int64_t or nothing; `onCompleted` runs on completion only.
  template <class F>
  // NOLINTNEXTLINE(performance-unnecessary-value-param): moved into the run (tidy misreads the template)
  Disposable Subscribe(F&& onNext, std::function<void()> onCompleted = {}) const& {
    return Observable(*this).Start(MakeOnNext(std::forward<F>(onNext)), std::move(onCompleted));
  }
  template <class F>
  // NOLINTNEXTLINE(performance-unnecessary-value-param): moved into the run (tidy misreads the template)
  Disposable Subscribe(F&& onNext, std::function<void()> onCompleted = {}) && {
    return Start(MakeOnNext(std::forward<F>(onNext)), std::move(onCompleted));
  }
  // Starts a run whose emissions do nothing (the operators and endings still apply).
  Disposable Subscribe() const& { return Observable(*this).Start(OnNext{}, {}); }
  Disposable Subscribe() && { return Start(OnNext{}, {}); }

  Source GetSource() const { return source_; }

  // The parts of a description, for the scheduler.
  struct Op {
    bool takeWhile = false;
    Predicate pred;
  };

 private:
  friend Observable Timer(double);
  friend Observable TimerFrames(int);
  friend Observable Interval(double);
  friend Observable EveryFrame();
  friend Observable EveryAfterFrame();

  explicit Observable(Source source) : source_(source) {}

  template <class F>
  static Predicate MakePredicate(F&& f) {
    if constexpr (std::is_invocable_r_v<bool, F&, int64_t>) {
      return Predicate(std::forward<F>(f));
    } else {
      static_assert(std::is_invocable_r_v<bool, F&>, "a predicate takes an int64_t or nothing and returns bool");
      return [fn = std::forward<F>(f)](int64_t) mutable { return static_cast<bool>(fn()); };
    }
  }
  template <class F>
  static OnNext MakeOnNext(F&& f) {
    if constexpr (std::is_invocable_v<F&, int64_t>) {
      return OnNext(std::forward<F>(f));
    } else {
      static_assert(std::is_invocable_v<F&>, "an emission callback takes an int64_t or nothing");
      return [fn = std::forward<F>(f)](int64_t) mutable { fn(); };
    }
  }
  template <class F>
  Observable& AddOp(bool takeWhile, F&& f) {
    ops_.push_back({takeWhile, MakePredicate(std::forward<F>(f))});
    return *this;
  }
  Observable& AddFinally(std::function<void()> fn) {
    if (fn) finally_.push_back(std::move(fn));
    return *this;
  }
  Observable& AddUntil(const GameObject* object);
  Observable& AddUntil(const Component* component);
  Disposable Start(OnNext onNext, std::function<void()> onCompleted);

  Source source_;
  double seconds_ = 0;  // Timer: delay; Interval: period
  int64_t frames_ = 0;  // TimerFrames
  std::vector<Op> ops_;
  std::vector<std::function<void()>> finally_;
  std::vector<Ref<GameObject>> untilObjects_;
  std::vector<Ref<Component>> untilComponents_;
  bool untilNothing_ = false;  // TakeUntilDisable was given null
};

Observable Timer(double seconds);    // one emission after `seconds` of frame time
Observable TimerFrames(int frames);  // one emission on the frames-th Routines stage from now
Observable Interval(double period);  // an emission every `period` seconds, the first one period from now
Observable EveryFrame();             // an emission every frame, in Stage::Routines
Observable EveryAfterFrame();        // an emission every frame, in Stage::AfterFrame

// Ends every run and routine without running any of their steps, and forgets their clocks (tests and
// shutdown; not from inside a callback).
void Reset();
size_t LiveSubscriptions();  // runs that have not ended

}  // namespace rx
}  // namespace engine

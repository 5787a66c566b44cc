// The rx scheduler. Timers in seconds wait in one vector kept sorted latest-first, so the due ones
// come off its back in order, one pop each, and a frame in which nothing is due costs one look at the
// back whatever the number of live timers. What starts or repeats in a pass is sorted on its own
// and merged in once per pass: a heap would pay a sift through the whole set for every tick, which
// is what a frame full of intervals is made of. Frame-counted timers, rarer, sit in a min-heap.
// Per-frame streams sit in dense lists walked once per pass. Runs live in a SlotPool (stable
// addresses: a callback may start new runs while it executes) and handles are slot+generation.
// Ended runs leave stale entries behind; they are swept out when stale entries outnumber live ones.
//
// Sections: the run table and its state · ending and emitting · keeping the timer lists · the
// Routines and AfterFrame passes · starting a run · the sources (Timer, TimerFrames, Interval) · reset.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/rx/object_bindings.h"
#include "engine/rx/observable.h"
#include "engine/rx/scheduler_detail.h"
#include "engine/core/slot_pool.h"

#include <algorithm>

namespace engine::rx {
namespace {

using Source = Observable::Source;

struct Run {
  Source source = Source::Timer;
  bool ending = false;
  int running = 0;  // callbacks of this run on the stack; the slot is freed only when it is back to 0
  double period = 0;
  int64_t count = 0;
  std::vector<Observable::Op> ops;
  OnNext onNext;
  std::function<void()> onCompleted;
  std::vector<std::function<void()>> finally;
  std::vector<Ref<Component>> components;  // bound components: checked before every emission
  std::vector<Ref<GameObject>> objects;
};

struct HeapItem {
  double due;
  uint64_t seq;  // start order breaks ties, so equal due times fire in the order they were started
  uint32_t slot, generation;
};
struct Later {
  bool operator()(const HeapItem& a, const HeapItem& b) const { return a.due > b.due || (a.due == b.due && a.seq > b.seq); }
};

struct Pending {
  double delay;  // relative: seconds after this frame's Routines clock; else an absolute due time
  bool relative;
  uint64_t seq;
  uint32_t slot, generation;
};

struct Handle {
  uint32_t slot, generation;
};

struct State {
  SlotPool<Run> runs;
  std::vector<HeapItem> seconds;   // sorted by Later: the next one due is at the back
  std::vector<HeapItem> frames;    // a heap by Later
  std::vector<Pending> pending;    // seconds timers started since the last pass began
  std::vector<HeapItem> incoming;  // resolved pending timers and ticked intervals, merged in once a pass
  std::vector<HeapItem> scratch;
  std::vector<Handle> everyFrame, everyAfterFrame;
  size_t liveSeconds = 0, liveFrames = 0;           // runs waiting in each heap
  size_t endedEveryFrame = 0, endedAfterFrame = 0;  // ended entries still in the lists
  double clock = 0;                                 // s: sum of frame times seen by Routines passes
  int64_t pass = 0;                                 // Routines passes run
  uint64_t seq = 0;
  bool stagesInstalled = false;
};

State& S() {
  static State* s = new State();  // never destroyed: handles may be disposed during static exit
  return *s;
}

void EndRun(uint32_t slot, uint32_t generation, EndReason reason);
bool RunActive(uint32_t slot, uint32_t generation) {
  Run* r = S().runs.Get(slot, generation);
  return r && !r->ending;
}
const Disposable::Kind kRunKind{&EndRun, &RunActive};

void EndRun(uint32_t slot, uint32_t generation, EndReason reason) {
  State& s = S();
  Run* r = s.runs.Get(slot, generation);
  if (!r || r->ending) return;
  r->ending = true;
  switch (r->source) {
    case Source::Timer:
    case Source::Interval: --s.liveSeconds; break;
    case Source::TimerFrames: --s.liveFrames; break;
    case Source::EveryFrame: ++s.endedEveryFrame; break;
    case Source::EveryAfterFrame: ++s.endedAfterFrame; break;
  }
  if (reason != EndReason::Quiet) {
    ++r->running;
    if (reason == EndReason::Completed && r->onCompleted) r->onCompleted();
    for (auto& f : r->finally) f();
    --r->running;
  }
  if (r->running == 0) s.runs.Release(slot);
}

// One emission. Returns whether the run goes on.
bool Emit(uint32_t slot, uint32_t generation) {
  State& s = S();
  Run* r = s.runs.Get(slot, generation);
  if (!r || r->ending) return false;
  for (auto& c : r->components)
    if (!c) return EndRun(slot, generation, EndReason::Quiet), false;
  for (auto& o : r->objects)
    if (!o) return EndRun(slot, generation, EndReason::Quiet), false;

  ++r->running;
  int64_t value = r->count++;
  bool pass = true, complete = false;
  for (auto& op : r->ops) {
    bool ok = op.pred(value);
    if (r->ending) {
      pass = false;
      break;
    }
    if (!ok) {
      pass = false;
      complete = op.takeWhile;
      break;
    }
  }
  if (pass && r->onNext) r->onNext(value);
  --r->running;

  if (r->ending) {
    // It was ended by its own callback; its final steps have run, the slot waited for us.
    if (r->running == 0) s.runs.Release(slot);
    return false;
  }
  if (complete || r->source == Source::Timer || r->source == Source::TimerFrames) {
    EndRun(slot, generation, EndReason::Completed);
    return false;
  }
  return true;
}

bool Stale(const HeapItem& h) { return !RunActive(h.slot, h.generation); }

void CompactHeap(std::vector<HeapItem>& heap, size_t live) {
  if (heap.size() < 64 || heap.size() <= 2 * live) return;
  heap.erase(std::remove_if(heap.begin(), heap.end(), Stale), heap.end());
  std::make_heap(heap.begin(), heap.end(), Later{});
}

void CompactSorted(std::vector<HeapItem>& sorted, size_t live) {
  if (sorted.size() < 64 || sorted.size() <= 2 * live) return;
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(), Stale), sorted.end());  // keeps the order
}

// Merges `batch` into the latest-first `sorted`, and empties it.
void MergeIncoming(std::vector<HeapItem>& sorted, std::vector<HeapItem>& batch, std::vector<HeapItem>& scratch) {
  if (batch.empty()) return;
  // Intervals of one period tick in due order and come back in the same order, reversed.
  if (std::is_sorted(batch.rbegin(), batch.rend(), Later{})) std::reverse(batch.begin(), batch.end());
  else if (!std::is_sorted(batch.begin(), batch.end(), Later{})) std::sort(batch.begin(), batch.end(), Later{});
  if (sorted.empty() || !Later{}(batch.front(), sorted.back())) {
    // All of it is due before what waits already (or nothing waits): it goes on the back.
    sorted.insert(sorted.end(), batch.begin(), batch.end());
  } else {
    scratch.resize(sorted.size() + batch.size());
    std::merge(sorted.begin(), sorted.end(), batch.begin(), batch.end(), scratch.begin(), Later{});
    sorted.swap(scratch);
  }
  batch.clear();
}

void CompactList(std::vector<Handle>& list, size_t& ended) {
  if (ended == 0 || ended * 2 < list.size()) return;
  list.erase(std::remove_if(list.begin(), list.end(), [](const Handle& h) { return !RunActive(h.slot, h.generation); }),
             list.end());
  ended = 0;
}

void RunRoutinesStage() {
  State& s = S();
  float dt = Time::DeltaTime();
  s.clock += dt;
  ++s.pass;

  // Everything started before this point belongs to this pass; what starts from here on waits.
  for (auto& p : s.pending) s.incoming.push_back({p.relative ? s.clock + p.delay : p.delay, p.seq, p.slot, p.generation});
  s.pending.clear();
  MergeIncoming(s.seconds, s.incoming, s.scratch);
  size_t everyFrameCount = s.everyFrame.size();

  detail::RunRoutines(dt);

  for (size_t i = 0; i < everyFrameCount; ++i) {
    Handle h = s.everyFrame[i];
    Emit(h.slot, h.generation);
  }

  // Frame-counted timers started in this pass are due at pass + n >= pass + 1, so they stay put.
  while (!s.frames.empty() && s.frames.front().due <= static_cast<double>(s.pass)) {
    std::pop_heap(s.frames.begin(), s.frames.end(), Later{});
    HeapItem h = s.frames.back();
    s.frames.pop_back();
    Emit(h.slot, h.generation);
  }

  double limit = s.clock + detail::Slack(s.clock, dt);
  // Ticked intervals wait in `incoming` until the pass is over: none ticks twice in one pass.
  while (!s.seconds.empty() && s.seconds.back().due <= limit) {
    HeapItem h = s.seconds.back();
    s.seconds.pop_back();
    if (!Emit(h.slot, h.generation)) continue;
    Run* r = s.runs.Get(h.slot, h.generation);
    double next = h.due + r->period;
    if (next <= limit) next = s.clock + r->period;  // behind (long frames): drop the missed ticks
    s.incoming.push_back({next, h.seq, h.slot, h.generation});
  }
  MergeIncoming(s.seconds, s.incoming, s.scratch);

  CompactSorted(s.seconds, s.liveSeconds);
  CompactHeap(s.frames, s.liveFrames);
  CompactList(s.everyFrame, s.endedEveryFrame);
}

void RunAfterFrameStage() {
  State& s = S();
  size_t n = s.everyAfterFrame.size();
  for (size_t i = 0; i < n; ++i) {
    Handle h = s.everyAfterFrame[i];
    Emit(h.slot, h.generation);
  }
  CompactList(s.everyAfterFrame, s.endedAfterFrame);
}

}  // namespace

namespace detail {
// Frame times are floats and durations decimals, and both drift in the clock's sum: a timer due "now"
// must not slip a whole frame over a few ulps.
double Slack(double clock, float dt) { return clock * 2e-7 + static_cast<double>(dt) * 1e-4; }
bool FramePassPending() { return PlayerLoop::StageStillAhead(Stage::Routines); }
double Clock() { return S().clock; }
int64_t Pass() { return S().pass; }

void EnsureStages() {
  State& s = S();
  if (s.stagesInstalled) return;
  s.stagesInstalled = true;
  PlayerLoop::Add(Stage::Routines, &RunRoutinesStage);
  PlayerLoop::Add(Stage::AfterFrame, &RunAfterFrameStage);
}
}  // namespace detail

Observable& Observable::AddUntil(const GameObject* object) {
  if (object) untilObjects_.emplace_back(const_cast<GameObject*>(object));
  else untilNothing_ = true;
  return *this;
}

Observable& Observable::AddUntil(const Component* component) {
  if (component) untilComponents_.emplace_back(const_cast<Component*>(component));
  else untilNothing_ = true;
  return *this;
}

Disposable Observable::Start(OnNext onNext, std::function<void()> onCompleted) {
  State& s = S();
  detail::EnsureStages();

  bool inactive = untilNothing_;
  if (untilNothing_) Log::Error("TakeUntilDisable was given no object; the run completes at once");
  for (auto& o : untilObjects_)
    if (!o || !o->ActiveInHierarchy()) inactive = true;
  for (auto& c : untilComponents_)
    if (!c || !c->HasGameObject() || !c->gameObject().ActiveInHierarchy()) inactive = true;

  uint32_t slot = s.runs.Acquire();
  uint32_t generation = s.runs.Generation(slot);
  Run& r = s.runs[slot];
  r.source = source_;
  r.period = std::max(0.0, seconds_);
  r.ops = std::move(ops_);
  r.onNext = std::move(onNext);
  r.onCompleted = std::move(onCompleted);
  r.finally = std::move(finally_);
  r.components = untilComponents_;
  r.objects = untilObjects_;
  Disposable handle(&kRunKind, slot, generation);

  switch (source_) {
    case Source::Timer:
    case Source::Interval: {
      ++s.liveSeconds;
      // Inside a frame, before its Routines pass, that frame's time is not in the clock yet; the pass
      // resolves the due time once it has added it, so the run counts only the frames after this one.
      bool relative = detail::FramePassPending();
      double delay = std::max(0.0, seconds_);
      s.pending.push_back({relative ? delay : s.clock + delay, relative, s.seq++, slot, generation});
      break;
    }
    case Source::TimerFrames: {
      ++s.liveFrames;
      double due = static_cast<double>(s.pass + std::max<int64_t>(1, frames_));
      s.frames.push_back({due, s.seq++, slot, generation});
      std::push_heap(s.frames.begin(), s.frames.end(), Later{});
      break;
    }
    case Source::EveryFrame: s.everyFrame.push_back({slot, generation}); break;
    case Source::EveryAfterFrame: s.everyAfterFrame.push_back({slot, generation}); break;
  }

  if (inactive) {
    EndRun(slot, generation, EndReason::Completed);
    return handle;
  }
  for (auto& o : untilObjects_) ObjectBindings::Bind(*o, handle, ObjectBindings::Until::Inactive, EndReason::Completed);
  for (auto& c : untilComponents_)
    ObjectBindings::Bind(c->gameObject(), handle, ObjectBindings::Until::Inactive, EndReason::Completed);
  return handle;
}

Observable Timer(double seconds) {
  Observable o(Observable::Source::Timer);
  o.seconds_ = seconds;
  return o;
}

Observable TimerFrames(int frames) {
  Observable o(Observable::Source::TimerFrames);
  o.frames_ = frames;
  return o;
}

Observable Interval(double period) {
  Observable o(Observable::Source::Interval);
  o.seconds_ = period;
  return o;
}

Observable EveryFrame() { return Observable(Observable::Source::EveryFrame); }
Observable EveryAfterFrame() { return Observable(Observable::Source::EveryAfterFrame); }

void Reset() {
  State& s = S();
  s.runs.Clear();
  s.seconds.clear();
  s.frames.clear();
  s.pending.clear();
  s.incoming.clear();
  s.everyFrame.clear();
  s.everyAfterFrame.clear();
  s.liveSeconds = s.liveFrames = 0;
  s.endedEveryFrame = s.endedAfterFrame = 0;
  s.clock = 0;
  s.pass = 0;
  detail::ResetRoutines();
  ObjectBindings::Reset();
}

size_t LiveSubscriptions() {
  State& s = S();
  size_t n = 0;
  for (uint32_t i = 0; i < s.runs.Capacity(); ++i)
    if (s.runs.Used(i) && !s.runs[i].ending) ++n;
  return n;
}

}  // namespace engine::rx

#include "engine/rx/routine.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/rx/object_bindings.h"
#include "engine/rx/scheduler_detail.h"
#include "engine/core/slot_pool.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

using Wait = Routine::promise_type::Wait;

struct Entry {
  Routine::Handle h;
  Ref<Component> owner;  // its object going ends the routine through the binding; this catches the rest
  bool running = false;  // its body is on the stack
  bool stop = false;     // ended; destroyed as soon as it is not running
};

struct Slot {
  uint32_t slot, generation;
};

struct Table {
  SlotPool<Entry> entries;
  std::vector<Slot> order;  // start order: routines resume in the order they were started
  size_t ended = 0;
};

Table& T() {
  static Table* t = new Table();
  return *t;
}

// Frees the slot first, then destroys the frame: the body's locals may reach back into this table.
void Finish(uint32_t slot) {
  Table& t = T();
  Routine::Handle h = std::exchange(t.entries[slot].h, {});
  t.entries.Release(slot);
  ++t.ended;
  if (h) h.destroy();
}

void EndRoutine(uint32_t slot, uint32_t generation, EndReason) {
  Entry* e = T().entries.Get(slot, generation);
  if (!e || e->stop) return;
  e->stop = true;
  if (!e->running) Finish(slot);
}

bool RoutineActive(uint32_t slot, uint32_t generation) {
  Entry* e = T().entries.Get(slot, generation);
  return e && !e->stop;
}

const Disposable::Kind kRoutineKind{&EndRoutine, &RoutineActive};

void Resume(uint32_t slot, uint32_t generation) {
  Entry* e = T().entries.Get(slot, generation);
  if (!e || e->stop || e->running) return;
  Routine::Handle h = e->h;
  h.promise().wait = Wait::None;
  h.promise().until = nullptr;
  e->running = true;
  h.resume();
  // SlotPool addresses are stable, and a running entry is never freed: `e` is still ours.
  e->running = false;
  if (!h.done() && !e->stop) return;
  if (h.done() && h.promise().error) {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(h.promise().error);
    } catch (const std::exception& ex) {
      what = ex.what();
    } catch (...) {
    }
    Log::Error("A routine ended with an exception: " + what, e->owner.Get());
  }
  e->stop = true;
  Finish(slot);
}

bool Ready(Routine::promise_type& p, int64_t pass, double clock, float dt) {
  switch (p.wait) {
    case Wait::None: return false;
    case Wait::NextFrame: return pass >= p.resumePass;
    case Wait::Seconds:
      if (p.relative) {  // it waited earlier in this frame: its time starts at this pass
        p.due += clock;
        p.relative = false;
      }
      return p.due <= clock + rx::detail::Slack(clock, dt);
    case Wait::Until: return pass >= p.resumePass && (!p.until || p.until());
  }
  return false;
}

// True while RunRoutines resumes bodies: the pass is under way, so nothing is pending (and the waits
// a body reaches need not ask the clock again, once per routine per frame).
bool gInPass = false;

bool PassPending() { return !gInPass && rx::detail::FramePassPending(); }

int64_t NextPass() { return rx::detail::Pass() + (PassPending() ? 2 : 1); }

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (h_) h_.destroy();
    h_ = std::exchange(other.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait = Wait::NextFrame;
  h.promise().resumePass = NextPass();
}

void Seconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Wait::Seconds;
  p.relative = PassPending();
  double s = std::max(0.0, seconds);
  p.due = p.relative ? s : rx::detail::Clock() + s;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Wait::Until;
  p.resumePass = NextPass();
  p.until = pred;
}

RoutineHandle StartRoutine(Component* owner, Routine routine) {
  if (!IsAlive(owner) || !owner->HasGameObject()) {
    Log::Error("StartRoutine was given no component; the routine does not run");
    return {};
  }
  GameObject& object = owner->gameObject();
  if (!object.ActiveInHierarchy()) {
    Log::Warning("StartRoutine on an inactive object; the routine does not run", owner);
    return {};
  }
  Routine::Handle h = routine.Release();
  if (!h) return {};
  rx::detail::EnsureStages();
  Table& t = T();
  uint32_t slot = t.entries.Acquire();
  uint32_t generation = t.entries.Generation(slot);
  Entry& e = t.entries[slot];
  e.h = h;
  e.owner = owner;
  t.order.push_back({slot, generation});
  RoutineHandle handle(&kRoutineKind, slot, generation);
  ObjectBindings::Bind(object, handle, ObjectBindings::Until::Inactive, EndReason::Disposed);
  Resume(slot, generation);
  return handle;
}

void StopRoutine(const RoutineHandle& handle) { handle.Dispose(); }

void StopAllRoutines(const Component* owner) {
  Table& t = T();
  std::vector<Slot> doomed;
  for (auto& s : t.order)
    if (Entry* e = t.entries.Get(s.slot, s.generation); e && !e->stop && e->owner.Get() == owner) doomed.push_back(s);
  for (auto& s : doomed) EndRoutine(s.slot, s.generation, EndReason::Disposed);
}

size_t RunningRoutines() {
  Table& t = T();
  size_t n = 0;
  for (auto& s : t.order)
    if (RoutineActive(s.slot, s.generation)) ++n;
  return n;
}

namespace rx::detail {

void RunRoutines(float dt) {
  Table& t = T();
  int64_t pass = Pass();
  double clock = Clock();
  // Routines started during this pass land past `n` and wait for the next one.
  size_t n = t.order.size();
  struct InPass {
    InPass() { gInPass = true; }
    ~InPass() { gInPass = false; }  // a WaitUntil test may throw through here
  } inPass;
  for (size_t i = 0; i < n; ++i) {
    Slot s = t.order[i];
    Entry* e = t.entries.Get(s.slot, s.generation);
    if (!e || e->stop || e->running) continue;
    if (!e->owner) {  // the component was destroyed on its own
      EndRoutine(s.slot, s.generation, EndReason::Quiet);
      continue;
    }
    bool ready = Ready(e->h.promise(), pass, clock, dt);
    // A WaitUntil test may itself have ended the routine (it deactivated the object, say).
    if (ready) Resume(s.slot, s.generation);
  }
  if (t.ended > 16 && t.ended * 2 > t.order.size()) {
    auto& v = t.order;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Slot& s) { return !t.entries.Get(s.slot, s.generation); }), v.end());
    t.ended = 0;
  }
}

void ResetRoutines() {
  Table& t = T();
  for (auto& s : t.order)
    if (t.entries.Get(s.slot, s.generation)) Finish(s.slot);
  t.entries.Clear();
  t.order.clear();
  t.ended = 0;
}

}  // namespace rx::detail
}  // namespace engine

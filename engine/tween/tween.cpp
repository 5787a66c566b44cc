// Tweens: the table of running tweens and its pass in the Tweens stage.
// Sections: the table and its pass · each kind's start and value · finishing · the Tween front
// (makers, settings, control, queries).
#include "engine/tween/tween.h"

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/rx/scheduler_detail.h"
#include "engine/core/slot_pool.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

enum Kind : int { kMove, kLocalMove, kMoveY, kLocalMoveY, kRotate, kLocalRotate, kAnchorX };

struct Entry {
  Kind kind = kMove;
  Ref<Transform> target;
  Vec3 from{0}, to{0};  // heights and anchor x use .x
  Quat qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};
  float duration = 0, delay = 0;
  double elapsed = 0;  // s; a double, so that sixty frames of 1/60 add up to a whole second
  Ease ease = Ease::OutQuad;
  bool autoKill = true;
  bool started = false;  // start value taken
  bool complete = false;
  bool killed = false;  // killed while its callback ran; freed when the callback returns
  int running = 0;
  int64_t firstPass = 0;  // the first Tweens pass that advances it
  std::function<void()> onComplete;
};

struct Slot {
  uint32_t slot, generation;
};

struct State {
  SlotPool<Entry> entries;
  std::vector<Slot> order;  // creation order: tweens of one pass apply in the order they were made
  size_t freed = 0;
  int64_t pass = 0;
  bool installed = false;
};

State& S() {
  static State* s = new State();
  return *s;
}

void RunTweens();

void EnsureStage() {
  State& s = S();
  if (s.installed) return;
  s.installed = true;
  PlayerLoop::Add(Stage::Tweens, &RunTweens);
}

// From inside a frame whose Tweens pass is still to come, the tween waits for the frame after.
int64_t NextPass() {
  State& s = S();
  return s.pass + (PlayerLoop::StageStillAhead(Stage::Tweens) ? 2 : 1);
}

Entry* Get(uint32_t slot, uint32_t generation) {
  Entry* e = S().entries.Get(slot, generation);
  return (e && !e->killed) ? e : nullptr;
}

void Free(uint32_t slot) {
  S().entries.Release(slot);
  ++S().freed;
}

void CaptureStart(Entry& e) {
  Transform& t = *e.target;
  switch (e.kind) {
    case kMove: e.from = t.Position(); break;
    case kLocalMove: e.from = t.LocalPosition(); break;
    case kMoveY: e.from.x = t.Position().y; break;
    case kLocalMoveY: e.from.x = t.LocalPosition().y; break;
    case kRotate: e.qFrom = t.Rotation(); break;
    case kLocalRotate: e.qFrom = t.LocalRotation(); break;
    case kAnchorX: e.from.x = static_cast<RectTransform&>(t).AnchoredPosition().x; break;
  }
  e.started = true;
}

// k is the eased progress; at exactly 1 the end value is written as given.
void Apply(Entry& e, float k) {
  Transform& t = *e.target;
  bool end = k == 1.f;
  auto lerp = [&](float a, float b) { return end ? b : a + (b - a) * k; };
  switch (e.kind) {
    case kMove: t.SetPosition(end ? e.to : e.from + (e.to - e.from) * k); break;
    case kLocalMove: t.SetLocalPosition(end ? e.to : e.from + (e.to - e.from) * k); break;
    case kMoveY: {
      Vec3 p = t.Position();
      p.y = lerp(e.from.x, e.to.x);
      t.SetPosition(p);
      break;
    }
    case kLocalMoveY: {
      Vec3 p = t.LocalPosition();
      p.y = lerp(e.from.x, e.to.x);
      t.SetLocalPosition(p);
      break;
    }
    case kRotate: t.SetRotation(end ? e.qTo : glm::slerp(e.qFrom, e.qTo, k)); break;
    case kLocalRotate: t.SetLocalRotation(end ? e.qTo : glm::slerp(e.qFrom, e.qTo, k)); break;
    case kAnchorX: {
      auto& rt = static_cast<RectTransform&>(t);
      Vec2 a = rt.AnchoredPosition();
      a.x = lerp(e.from.x, e.to.x);
      rt.SetAnchoredPosition(a);
      break;
    }
  }
}

// Marks it finished and runs its callback; frees it afterwards unless it is kept or was restarted.
void Finish(uint32_t slot, uint32_t generation, bool forceKill) {
  Entry* e = Get(slot, generation);
  if (!e) return;
  e->complete = true;
  if (e->onComplete) {
    ++e->running;
    e->onComplete();  // SlotPool addresses are stable and a running entry is never freed
    --e->running;
  }
  if (e->killed || forceKill || (e->complete && e->autoKill)) {
    e->killed = true;
    if (e->running == 0) Free(slot);
  }
}

void RunTweens() {
  State& s = S();
  ++s.pass;
  float dt = Time::DeltaTime();
  size_t n = s.order.size();  // tweens made during this pass start with the next
  for (size_t i = 0; i < n; ++i) {
    Slot h = s.order[i];
    Entry* e = Get(h.slot, h.generation);
    if (!e) continue;
    if (!e->target) {
      Free(h.slot);  // its target is gone: nothing to touch, nobody to call
      continue;
    }
    if (e->complete || e->firstPass > s.pass) continue;
    e->elapsed += dt;
    // Frame times are floats: without the slack a 1 s tween at 60 fps would land a frame late.
    double slack = rx::detail::Slack(e->elapsed, dt);
    if (e->elapsed + slack < e->delay) continue;
    if (!e->started) CaptureStart(*e);
    double run = e->elapsed - e->delay;
    float t = e->duration > 0 && run + slack < e->duration ? static_cast<float>(run / e->duration) : 1.f;
    if (t >= 1.f) {
      Apply(*e, 1.f);
      Finish(h.slot, h.generation, false);
    } else {
      Apply(*e, EaseValue(e->ease, t));
    }
  }
  if (s.freed > 16 && s.freed * 2 > s.order.size()) {
    auto& v = s.order;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Slot& x) { return !s.entries.Get(x.slot, x.generation); }), v.end());
    s.freed = 0;
  }
}

void EndAsDisposable(uint32_t slot, uint32_t generation, EndReason) {
  if (!Get(slot, generation)) return;
  Entry& e = S().entries[slot];
  e.killed = true;
  if (e.running == 0) Free(slot);
}
bool ActiveAsDisposable(uint32_t slot, uint32_t generation) { return Get(slot, generation) != nullptr; }
const Disposable::Kind kTweenKind{&EndAsDisposable, &ActiveAsDisposable};

}  // namespace

Tween Tween::Make(Transform& target, int kind, const Vec3& to, const Quat& rotationTo, float duration) {
  EnsureStage();
  State& s = S();
  uint32_t slot = s.entries.Acquire();
  Entry& e = s.entries[slot];
  e.kind = static_cast<Kind>(kind);
  e.target = &target;
  e.to = to;
  e.qTo = rotationTo;
  e.duration = std::max(0.f, duration);
  e.firstPass = NextPass();
  s.order.push_back({slot, s.entries.Generation(slot)});
  return Tween(slot, s.entries.Generation(slot));
}

Tween Tween::Move(Transform& target, const Vec3& to, float duration) { return Make(target, kMove, to, {}, duration); }
Tween Tween::LocalMove(Transform& target, const Vec3& to, float duration) { return Make(target, kLocalMove, to, {}, duration); }
Tween Tween::MoveY(Transform& target, float y, float duration) { return Make(target, kMoveY, Vec3(y, 0, 0), {}, duration); }
Tween Tween::LocalMoveY(Transform& target, float y, float duration) {
  return Make(target, kLocalMoveY, Vec3(y, 0, 0), {}, duration);
}
Tween Tween::Rotate(Transform& target, const Vec3& euler, float duration) {
  return Make(target, kRotate, {}, EulerToQuat(euler), duration);
}
Tween Tween::LocalRotate(Transform& target, const Vec3& euler, float duration) {
  return Make(target, kLocalRotate, {}, EulerToQuat(euler), duration);
}
Tween Tween::AnchorPosX(RectTransform& target, float x, float duration) {
  return Make(target, kAnchorX, Vec3(x, 0, 0), {}, duration);
}

Tween& Tween::SetEase(Ease ease) {
  if (Entry* e = Get(slot_, generation_)) e->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (Entry* e = Get(slot_, generation_)) e->delay = std::max(0.f, seconds);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  // Not while that very callback runs: it is executing from its slot.
  if (Entry* e = Get(slot_, generation_); e && e->running == 0) e->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (Entry* e = Get(slot_, generation_)) e->autoKill = autoKill;
  return *this;
}

void Tween::Kill(bool complete) const {
  Entry* e = Get(slot_, generation_);
  if (!e) return;
  if (complete && !e->complete && e->target) {
    if (!e->started) CaptureStart(*e);
    Apply(*e, 1.f);
    Finish(slot_, generation_, true);
    return;
  }
  e->killed = true;
  if (e->running == 0) Free(slot_);
}

void Tween::Restart(bool includeDelay) const {
  Entry* e = Get(slot_, generation_);
  if (!e) return;
  if (e->started && e->target) Apply(*e, 0.f);
  e->elapsed = includeDelay ? 0.0 : e->delay;
  e->complete = false;
  e->firstPass = NextPass();
}

// A tween whose target is gone is over, even before the next pass frees it.
bool Tween::IsActive() const {
  Entry* e = Get(slot_, generation_);
  return e && e->target;
}

bool Tween::IsPlaying() const {
  Entry* e = Get(slot_, generation_);
  return e && e->target && !e->complete;
}

bool Tween::IsComplete() const {
  Entry* e = Get(slot_, generation_);
  return e && e->target && e->complete;
}

float Tween::Duration() const {
  Entry* e = Get(slot_, generation_);
  return e ? e->duration : 0.f;
}

Disposable Tween::AsDisposable() const { return Disposable(&kTweenKind, slot_, generation_); }

int Tween::KillAll(const Transform& target, bool complete) {
  State& s = S();
  std::vector<Tween> doomed;
  for (auto& h : s.order)
    if (Entry* e = Get(h.slot, h.generation); e && e->target.Get() == &target) doomed.push_back(Tween(h.slot, h.generation));
  for (auto& t : doomed) t.Kill(complete);
  return static_cast<int>(doomed.size());
}

int Tween::KillAll(const GameObject& target, bool complete) { return KillAll(target.transform(), complete); }

size_t Tween::ActiveCount() {
  State& s = S();
  size_t n = 0;
  for (auto& h : s.order)
    if (Entry* e = Get(h.slot, h.generation); e && e->target) ++n;
  return n;
}

void Tween::Reset() {
  State& s = S();
  s.entries.Clear();
  s.order.clear();
  s.freed = 0;
  s.pass = 0;
}

}  // namespace engine

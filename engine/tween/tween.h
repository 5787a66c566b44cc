// Tweens: a Transform (or RectTransform) value moved from where it is to a target over a duration.
//
//   Tween::Move(coin, place, 1.f).OnComplete([=] { Pay(); });
//   flare_ = Tween::AnchorPosX(rect, endX, 2.f).SetEase(Ease::Linear).SetAutoKill(false);
//   ... flare_.Restart();
//
// A Tween is a handle (copies name the same tween); options set right after creation apply before it
// first moves. Tweens advance in Stage::Tweens by the frame time, from the frame after the one they
// were made in; the start value is taken when the delay has passed (so a Restart replays from that
// same start). Rotations turn along the shortest path to the given Euler angles. A finished tween
// lands exactly on its end value, runs its completion callback once, and is then removed, unless
// SetAutoKill(false) keeps it (finished, not moving) for Restart. A tween keeps running while its
// target is inactive; one whose target is destroyed ends at once, touching nothing and calling nothing.
#pragma once

#include "engine/core/math.h"
#include "engine/rx/disposable.h"
#include "engine/tween/ease.h"

#include <cstdint>
#include <functional>

namespace engine {

class Transform;
class GameObject;
class RectTransform;

class Tween {
 public:
  Tween() = default;  // empty: every call does nothing

  static Tween Move(Transform& target, const Vec3& to, float duration);            // world position
  static Tween LocalMove(Transform& target, const Vec3& to, float duration);       // local position
  static Tween MoveY(Transform& target, float y, float duration);                  // world height only
  static Tween LocalMoveY(Transform& target, float y, float duration);             // local height only
  static Tween Rotate(Transform& target, const Vec3& euler, float duration);       // world rotation
  static Tween LocalRotate(Transform& target, const Vec3& euler, float duration);  // local rotation
  static Tween AnchorPosX(RectTransform& target, float x, float duration);         // anchored x, pixels

  Tween& SetEase(Ease ease);                    // default Ease::OutQuad
  Tween& SetDelay(float seconds);               // default 0; waited before the start value is taken
  Tween& OnComplete(std::function<void()> fn);  // runs once when it finishes (or Kill(true))
  Tween& SetAutoKill(bool autoKill);            // default true: removed once finished

  // Ends it now; with `complete`, first jumps to the end value and runs the completion callback.
  void Kill(bool complete = false) const;
  // Replays from the start value (applied at once when it had started); it moves again from the next
  // frame, waiting its delay first unless `includeDelay` is false. Needs a tween that still exists.
  void Restart(bool includeDelay = true) const;

  bool IsActive() const;            // it exists: not killed, and not removed after finishing
  bool IsPlaying() const;           // active and not yet finished
  bool IsComplete() const;          // finished and kept (SetAutoKill(false))
  float Duration() const;           // s; 0 for an empty handle
  Disposable AsDisposable() const;  // Dispose kills it (no completion)

  // Kills every tween of `target` (a GameObject's means its Transform's); returns how many.
  static int KillAll(const Transform& target, bool complete = false);
  static int KillAll(const GameObject& target, bool complete = false);
  static size_t ActiveCount();
  static void Reset();  // drops every tween without touching targets (tests, shutdown)

  bool operator==(const Tween&) const = default;

 private:
  Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  static Tween Make(Transform& target, int kind, const Vec3& to, const Quat& rotationTo, float duration);
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace engine

// The frame, in one place:
//   input -> physics steps while the 0.02 s accumulator allows (each: OnPhysicsStep, simulation,
//   trigger hooks) -> OnFirstFrame of new components -> OnFrame -> routines, per-frame observables and
//   timers -> tweens -> OnAfterFrame -> after-frame observables -> render -> end of frame (deferred
//   destroys, then a requested scene load).
// Modules plug their work into the stages; the loop knows none of them.
#pragma once

#include <functional>
#include <vector>

namespace engine {

enum class Stage {
  Input,     // input devices and scripted input
  Simulate,  // inside each physics step, after OnPhysicsStep: simulation and trigger hooks
  Routines,  // after OnFrame: routines, per-frame observables, timers
  Tweens,
  AfterFrame,  // after OnAfterFrame: after-frame observables
  Render,
  EndOfFrame,  // after deferred destroys: scene loads
  Count
};

class PlayerLoop {
 public:
  using Fn = std::function<void()>;
  static constexpr int kMaxStepsPerFrame = 8;  // a long hitch drops time rather than spiralling

  // Adds work to a stage; work of one stage runs in the order added. Returns an id for Remove.
  static int Add(Stage stage, Fn fn);
  static void Remove(int id);

  // Runs one frame of `dt` seconds on the active scene.
  static void Frame(float dt);
  // True inside a frame whose `stage` has not begun yet; false between frames. Work started now
  // decides by it whether this frame's pass of its stage will still see it.
  static bool StageStillAhead(Stage stage);
  // Physics accumulator, exposed for tests.
  static float Accumulator();
  // Empties the physics accumulator; the stage work stays registered and the clock is Time::Reset's.
  static void Reset();
};

}  // namespace engine

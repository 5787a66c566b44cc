// Engine time. The player loop sets it; inside a physics step DeltaTime() gives the step length.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;  // s, the physics step

  static float DeltaTime();          // s; the step length inside physics steps
  static float UnscaledDeltaTime();  // s, the frame's length
  static float FixedDeltaTime() { return kFixedDeltaTime; }
  static double Now();          // s since start (advances by whole frames)
  static double FixedNow();     // s of simulated physics time
  static int64_t FrameCount();  // frames completed before this one
  static bool InPhysicsStep();

  // Set by the player loop only.
  static void BeginFrame(float dt);
  static void SetInPhysicsStep(bool inStep);
  static void EndFrame();
  static void Reset();  // tests and application start
};

}  // namespace engine

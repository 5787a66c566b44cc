/*
 * Keeps the engine's clocks in file-level variables that the frame and physics calls advance, with
 * one flag that switches DeltaTime between the frame's length and the fixed step.
 */
#include "engine/core/time.h"

namespace engine {
namespace {
float gDelta = 0;
double gNow = 0;
double gFixedNow = 0;
int64_t gFrames = 0;
bool gInPhysics = false;
}  // namespace

float Time::DeltaTime() { return gInPhysics ? kFixedDeltaTime : gDelta; }
float Time::UnscaledDeltaTime() { return gDelta; }
double Time::Now() { return gNow; }
double Time::FixedNow() { return gFixedNow; }
int64_t Time::FrameCount() { return gFrames; }
bool Time::InPhysicsStep() { return gInPhysics; }

void Time::BeginFrame(float dt) {
  gDelta = dt;
  gNow += dt;
}
void Time::SetInPhysicsStep(bool inStep) {
  // Every call with true adds a step, so two in a row advance this clock by 0.04 s.
  if (inStep) gFixedNow += kFixedDeltaTime;
  gInPhysics = inStep;
}
void Time::EndFrame() { ++gFrames; }
void Time::Reset() {
  gDelta = 0;
  gNow = 0;
  gFixedNow = 0;
  gFrames = 0;
  gInPhysics = false;
}

}  // namespace engine

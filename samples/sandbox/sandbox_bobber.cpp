/*
 * Advances a phase in seconds and turns it into the target's local height, leaving x and z alone.
 */
#include "samples/sandbox/sandbox_bobber.h"

#include "engine/core/time.h"
#include "engine/core/type_registry.h"

#include <cmath>
#include <numbers>

ENGINE_REGISTER_COMPONENT(SandboxBobber);

void SandboxBobber::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("target", target);
  v.Field("amplitude", amplitude);
  v.Field("period", period);
  v.Field("phase", phase);
}

void SandboxBobber::OnFrame() {
  engine::Transform* t = target.Get();
  if (!t || period <= 0) return;
  // Wrapping keeps the phase small, so float steps stay accurate in long runs: with period 2, 1.99
  // + 0.02 becomes 0.01.
  phase = std::fmod(phase + engine::Time::DeltaTime(), period);
  engine::Vec3 p = t->LocalPosition();
  p.y = amplitude * std::sin(2.f * std::numbers::pi_v<float> * phase / period);
  t->SetLocalPosition(p);
}

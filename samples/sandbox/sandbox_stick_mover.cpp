/*
 * Turns the scripted stick into a world-space step scaled by frame time, so speed does not depend
 * on frame rate.
 */
#include "samples/sandbox/sandbox_stick_mover.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"

ENGINE_REGISTER_COMPONENT(SandboxStickMover);

void SandboxStickMover::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("speed", speed);
}

void SandboxStickMover::OnFrame() {
  engine::Vec2 stick = engine::Input::ScriptedStick();
  if (stick == engine::Vec2(0)) return;
  // World space keeps the heading fixed however the object is turned; the stick's y feeds z.
  transform().Translate(engine::Vec3(stick.x, 0, stick.y) * speed * engine::Time::DeltaTime(), engine::Space::World);
}

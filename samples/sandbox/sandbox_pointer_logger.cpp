/*
 * Polls the pointer every frame, logging both edges but changing the stored count on release, so a
 * press still held is not yet counted.
 */
#include "samples/sandbox/sandbox_pointer_logger.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"

ENGINE_REGISTER_COMPONENT(SandboxPointerLogger);

void SandboxPointerLogger::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("taps", taps);
}

void SandboxPointerLogger::OnFrame() {
  using engine::Input;
  engine::Vec2 p = Input::PointerPosition();
  if (Input::PointerDown()) engine::Log::Info(fmt::format("Sandbox pointer down at ({:.0f}, {:.0f})", p.x, p.y), this);
  // Not an else: a press and a release reported in the same frame both get their line.
  if (Input::PointerUp()) {
    taps.SetValue(taps.Value() + 1);
    engine::Log::Info(fmt::format("Sandbox pointer up at ({:.0f}, {:.0f}), tap {}", p.x, p.y, taps.Value()), this);
  }
}

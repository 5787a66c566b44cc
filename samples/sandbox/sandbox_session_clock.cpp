/*
 * Sums frame times on its own, while the scene count moves when SandboxReloader calls in.
 */
#include "samples/sandbox/sandbox_session_clock.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(SandboxSessionClock);

void SandboxSessionClock::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("seconds", seconds);
  v.Field("scenesSeen", scenesSeen);
}

void SandboxSessionClock::OnFrame() { seconds += engine::Time::DeltaTime(); }

void SandboxSessionClock::SceneStarted() {
  // Raised before the log line, so the first start reads as 1.
  ++scenesSeen;
  engine::Log::Info(fmt::format("Sandbox scene start {} (session clock at {:.2f} s)", scenesSeen, seconds), this);
}

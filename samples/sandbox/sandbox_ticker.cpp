/*
 * Drives two stored counters from OnFrame, the key first and the timer second; Tick and ResetTicks
 * can also be called by name.
 */
#include "samples/sandbox/sandbox_ticker.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"

ENGINE_REGISTER_COMPONENT(SandboxTicker).Method("Tick", &SandboxTicker::Tick).Method("ResetTicks", &SandboxTicker::ResetTicks);

void SandboxTicker::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("interval", interval);
  v.Field("key", key);
  v.Field("ticks", ticks);
  v.Field("keyPresses", keyPresses);
}

void SandboxTicker::OnFrame() {
  if (!key.empty() && engine::Input::KeyDown(key)) {
    keyPresses.SetValue(keyPresses.Value() + 1);
    engine::Log::Info(fmt::format("Sandbox key {} pressed ({} so far)", key, keyPresses.Value()), this);
  }
  // Placed after the key check so presses count with the timer stopped; an interval of 0 would
  // also keep the loop below from ending.
  if (interval <= 0) return;
  elapsed += engine::Time::DeltaTime();
  // A small tolerance: 60 frames of 1/60 s sum to a hair under one second in floats.
  while (elapsed + 1e-4f >= interval) {
    // Subtracting keeps the remainder: at interval 1, a 2.5 s step ticks twice and leaves 0.5.
    elapsed -= interval;
    Tick();
  }
}

void SandboxTicker::Tick() {
  ticks.SetValue(ticks.Value() + 1);
  engine::Log::Info(fmt::format("Sandbox tick {}", ticks.Value()), this);
}

void SandboxTicker::ResetTicks() {
  // The elapsed time is untouched, so the next tick keeps its schedule.
  ticks.SetValue(0);
  engine::Log::Info("Sandbox ticks reset", this);
}

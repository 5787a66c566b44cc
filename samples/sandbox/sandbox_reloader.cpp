/*
 * Reports its own creation to the session clock, then waits for the key or a call by name to load
 * the active scene's path again.
 */
#include "samples/sandbox/sandbox_reloader.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/serialize/scene_manager.h"
#include "samples/sandbox/sandbox_session_clock.h"

ENGINE_REGISTER_COMPONENT(SandboxReloader).Method("Reload", &SandboxReloader::Reload);

void SandboxReloader::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("key", key);
}

void SandboxReloader::OnCreate() {
  // A scene without the clock still runs, at the cost of a warning.
  if (auto* clock = engine::Scene::Active().FindFirst<SandboxSessionClock>()) clock->SceneStarted();
  else engine::Log::Warning("SandboxReloader: no SandboxSessionClock in the scene", this);
}

void SandboxReloader::OnFrame() {
  // An empty key turns the shortcut off; Reload stays callable by name.
  if (!key.empty() && engine::Input::KeyDown(key)) Reload();
}

void SandboxReloader::Reload() {
  engine::Log::Info("Sandbox reloading the scene", this);
  engine::SceneManager::LoadScene(engine::SceneManager::ActiveScenePath());
}

/*
 * Builds a row of template copies as children, with `spawned` serving at once as total, name
 * suffix and position index.
 */
#include "samples/sandbox/sandbox_spawner.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(SandboxSpawner).Method("SpawnOne", &SandboxSpawner::SpawnOne);

void SandboxSpawner::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("prefab", prefab);
  v.Field("count", count);
  v.Field("spacing", spacing);
  v.Field("lastSpawned", lastSpawned);
  v.Field("spawned", spawned);
}

void SandboxSpawner::OnCreate() {
  // A count of zero or less spawns nothing; without a template every pass logs its own error.
  for (int32_t i = 0; i < count; ++i) SpawnOne();
  if (prefab) engine::Log::Info(fmt::format("Sandbox spawned {} copies of {}", spawned, prefab->AssetPath()), this);
}

void SandboxSpawner::SpawnOne() {
  if (!prefab || !prefab->Root()) {
    engine::Log::Error("SandboxSpawner has no template to spawn", this);
    return;
  }
  engine::GameObject& copy = engine::Instantiate(*prefab->Root(), &transform());
  copy.SetName(fmt::format("{} {}", prefab->Root()->Name(), spawned));
  // The index is read before it is raised: at spacing 2 the third copy has suffix 2 and sits at x
  // = 4.
  copy.transform().SetLocalPosition(engine::Vec3(spacing * static_cast<float>(spawned), 0, 0));
  lastSpawned = &copy;
  ++spawned;
}

#include "game/levels/level_manager.h"
#include "game/levels/level_end_note.h"

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/serialize/scene_manager.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"
#include "engine/render/procedural_mesh.h"
#include "game/core/stored_levels.h"

#include <fmt/format.h>

ENGINE_REGISTER_COMPONENT(LevelManager).Method("EndLevel", &LevelManager::EndLevel);

void LevelManager::Visit(engine::FieldVisitor& v) {
  Singleton::Visit(v);
  v.Field("CurrentLevel", CurrentLevel);
  v.Field("levels", levels);
  v.Field("currentLevel", currentLevel);
}

int32_t LevelManager::PlayedLevel() { return SoundCurrentLevel(CurrentLevel.Value()); }

void LevelManager::OnFirstFrame() {
  CreateLevel();
  levelStart.Invoke();
}

void LevelManager::CreateLevel() {
  const int32_t stored = CurrentLevel.Value();
  if (stored != PlayedLevel())
    engine::Log::Warning(fmt::format("Stored \"{}\" is {}; playing level {}", kCurrentLevelKey, stored, PlayedLevel()), this);
  const int index = LayoutIndexFor(PlayedLevel());
  if (levels.size() < 2)
    engine::Log::Error(fmt::format("LevelManager needs two level layouts (even, odd) and has {}", levels.size()), this);
  if (static_cast<size_t>(index) >= levels.size() || !levels[static_cast<size_t>(index)] ||
      !levels[static_cast<size_t>(index)]->Root()) {
    engine::Log::Error(fmt::format("LevelManager: no level layout {} for level {}; no level is built", index, PlayedLevel()),
                       this);
    return;
  }
  // Both layouts' scenery is built now, while the first level loads, so the next level's load adds
  // nothing to the heap (the cache keeps it for the run) and does not stop to build islands.
  for (const auto& layout : levels)
    if (layout && layout->Root()) engine::ProceduralMesh::Prewarm(*layout->Root());
  const engine::GameObject& prototype = *levels[static_cast<size_t>(index)]->Root();
  const engine::Transform& pose = prototype.transform();
  currentLevel = &engine::Instantiate(prototype, pose.LocalPosition(), pose.LocalRotation(), nullptr);
}

void LevelManager::EndLevel() {
  // From the stored number, not the one played: a second call in the same frame must add again.
  engine::PrefsTransaction levelEnd;  // with whatever the action that ended the level wrote
  const int32_t played = CurrentLevel.Value();
  CurrentLevel.SetValue(NextCurrentLevel(played));
  LevelEndNote::Get().Finish(played < 0 ? 0 : played);
  // The mixer outlives the scene, so the fanfare carries over the reload into the next level.
  engine::Audio::Play("LevelUp");
  engine::SceneManager::LoadScene(0);
}

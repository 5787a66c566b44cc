/*
 * Keeps the two improvement levels usable: OnFirstFrame writes the developer overrides over the
 * stored levels, and SoundLevel repairs a level that is out of range when it is read.
 */
#include "game/economy/purchases_manager.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/game_manager.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(PurchasesManager);

void PurchasesManager::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("Improvement0Level", Improvement0Level);
  v.Field("Improvement1Level", Improvement1Level);
  v.Field("Improvement0Price", Improvement0Price);
  v.Field("Improvement1Price", Improvement1Price);
}

void PurchasesManager::OnFirstFrame() {
  GameManager* game = engine::Scene::Active().FindFirst<GameManager>() ? GameManager::Instance() : nullptr;
  const OverridesInstaller* overrides = game ? game->overridesInstaller.Get() : nullptr;
  if (!overrides || !overrides->Enable) return;
  // -1 means no override, so 0 does reset the level. The value is not clamped here; SoundLevel
  // does that on reading.
  if (overrides->Improvement0Level != -1) Improvement0Level.SetValue(overrides->Improvement0Level);
  if (overrides->Improvement1Level != -1) Improvement1Level.SetValue(overrides->Improvement1Level);
}

int32_t PurchasesManager::SoundLevel(bool isFirst) {
  PrefsValue<int32_t>& level = Level(isFirst);
  int32_t stored = level.Value();
  int32_t sound = std::clamp(stored, 0, kMaxLevel);
  if (sound != stored) {
    engine::Log::Warning(
        fmt::format("stored \"{}\": level {} is outside 0-{}; read as {}", level.Key(), stored, kMaxLevel, sound), this);
    // Writing the result back keeps the next call from warning again. A stored -3 becomes 0, and
    // 2000000 becomes 1000000.
    level.SetValue(sound);
  }
  return sound;
}

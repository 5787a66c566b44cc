/*
 * Ends the level when a collider whose own object has the player's tag enters the trigger.
 */
#include "game/levels/location_trigger.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/levels/level_manager.h"

ENGINE_REGISTER_COMPONENT(LocationTrigger);

void LocationTrigger::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("numCurrentLevel", numCurrentLevel);
}

void LocationTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject().CompareTag(kPlayerTag)) return;
  // Without a level manager in the scene, entering the passage does nothing.
  if (LevelManager* manager = LevelManager::Instance()) manager->EndLevel();
}

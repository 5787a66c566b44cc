/*
 * Ties a level layout to the rest of the scene through two static events and its stored
 * references. While active it listens to arrivalPort, whose bool becomes the shop panel's
 * visibility; on its first frame it announces the ship and then hides the panel. The panel, the
 * gate and the passage's trigger are looked up at each use, and an empty reference is skipped.
 */
#include "game/levels/level_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/core/type_registry.h"

ENGINE_REGISTER_COMPONENT(LevelController).Method("YOUSHALLPASS", &LevelController::YOUSHALLPASS);

void LevelController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_orderController", _orderController);
  v.Field("_upgradeController", _upgradeController);
  v.Field("_upgradeShipMenu", _upgradeShipMenu);
  v.Field("relocatePoint", relocatePoint);
  v.Field("levelToRelocate", levelToRelocate);
  v.Field("ship", ship);
  v.Field("wavesSpawnerParent", wavesSpawnerParent);
  v.Field("gate", gate);
  v.Field("gateVisual", gateVisual);
  v.Field("triggerRelocation", triggerRelocation);
  v.Field("levelDataSO", levelDataSO);
}

// The event is static and outlives this component, so OnDeactivate must remove the same object and
// method pair.
void LevelController::OnActivate() { arrivalPort.Add({this, &LevelController::ActivateUpgradeShipMenu}); }

void LevelController::OnDeactivate() { arrivalPort.Remove({this, &LevelController::ActivateUpgradeShipMenu}); }

void LevelController::OnFirstFrame() {
  shipPlaced.Invoke(ship.Get());
  ActivateUpgradeShipMenu(false);
}

void LevelController::ActivateUpgradeShipMenu(bool isPort) {
  if (engine::GameObject* menu = _upgradeShipMenu.Get()) menu->SetActive(isPort);
}

void LevelController::YOUSHALLPASS() {
  if (engine::Collider* g = gate.Get()) g->SetEnabled(false);
  if (engine::GameObject* boom = gateVisual.Get()) boom->SetActive(false);
  if (engine::Collider* t = triggerRelocation.Get()) t->SetEnabled(true);
}

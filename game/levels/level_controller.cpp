/*
 * Ties a layout's ship, shop panel and gate to the rest of the game. While active it listens to
 * Port::ArrivalPort, whose flag goes straight to the shop panel. The first frame settles which
 * panel that is, and YOUSHALLPASS switches the passage over.
 */
#include "game/levels/level_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/core/type_registry.h"
#include "game/cargo/order_controller.h"
#include "game/cargo/port.h"
#include "game/economy/upgrade_controller.h"
#include "game/ship/camera_controller.h"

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

// Paired with OnDeactivate: the event is not this object's own, so the handler has to be removed
// with the same object and method.
void LevelController::OnActivate() { Port::ArrivalPort.Add({this, &LevelController::ActivateUpgradeShipMenu}); }

void LevelController::OnDeactivate() { Port::ArrivalPort.Remove({this, &LevelController::ActivateUpgradeShipMenu}); }

void LevelController::OnFirstFrame() {
  if (CameraController* camera = CameraController::Instance()) camera->SetTarget(ship.Get());
  // Must come before the call below, or the replaced panel would be hidden and the shop's own left
  // as it was. Without a shop or its panel, the reference set in the layout stays.
  if (UpgradeController* shop = _upgradeController.Get(); shop && shop->UIUpgradeMenu) _upgradeShipMenu = shop->UIUpgradeMenu;
  ActivateUpgradeShipMenu(false);
}

void LevelController::ActivateUpgradeShipMenu(bool isPort) {
  if (engine::GameObject* menu = _upgradeShipMenu.Get()) menu->SetActive(isPort);
}

void LevelController::YOUSHALLPASS() {
  // Each part is tested by itself, so a layout without gateVisual still opens. Calling this again
  // sets the same states.
  if (engine::Collider* g = gate.Get()) g->SetEnabled(false);
  if (engine::GameObject* boom = gateVisual.Get()) boom->SetActive(false);
  if (engine::Collider* t = triggerRelocation.Get()) t->SetEnabled(true);
}

/*
 * Hands the ship back to the player when the leave-port button is clicked. RestoreLinks caches the
 * layout's ship and its move controller, at each level start and once at creation if a layout
 * already stands; OnClick works from that cache.
 */
#include "game/hud/exit_shop_click.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/ship/level_links.h"
#include "game/levels/level_manager.h"
#include "game/ship/camera_controller.h"
#include "game/ship/player_move_controller.h"

ENGINE_REGISTER_COMPONENT(ExitShopClick)
    .Method("OnClick", &ExitShopClick::OnClick)
    .Method("RestoreLinks", &ExitShopClick::RestoreLinks);

void ExitShopClick::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("ship", ship);
  v.Field("moveController", moveController);
}

void ExitShopClick::OnCreate() {
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->levelStart.Add(engine::Callback<>(this, &ExitShopClick::RestoreLinks));
    // Remembered so that OnDestroy removes only a callback that was really added.
    subscribed_ = true;
    // A layout made before this button existed has already had its start.
    if (manager->currentLevel) RestoreLinks();
  }
}

void ExitShopClick::OnDestroy() {
  if (!subscribed_) return;
  if (LevelManager* manager = LevelManager::InstanceIsNotNull() ? LevelManager::Instance() : nullptr)
    manager->levelStart.Remove(engine::Callback<>(this, &ExitShopClick::RestoreLinks));
}

void ExitShopClick::RestoreLinks() {
  LevelManager* manager = LevelManager::Instance();
  engine::GameObject* layout = manager ? manager->currentLevel.Get() : nullptr;
  LevelLinks* links = layout ? layout->GetComponent<LevelLinks>() : nullptr;
  // Leaving here keeps the former links as they were. They are Refs, and OnClick tests each one
  // again before using it.
  if (!links) {
    engine::Log::Error("ExitShopClick: the current level has no LevelLinks; the leave-port button does nothing", this);
    return;
  }
  ship = links->player;
  moveController = links->playerMoveController;
}

void ExitShopClick::OnClick() {
  PlayerMoveController* mover = moveController.Get();
  // Without a mover the click ends here, before the camera is touched.
  if (!mover) {
    engine::Log::Error("ExitShopClick: no ship to give the steering back to", this);
    return;
  }
  mover->ExitShop();
  if (CameraController* camera = CameraController::Instance()) {
    // A missing ship or camera skips only the retargeting; the steering is still given back below.
    if (engine::GameObject* s = ship.Get()) camera->SetTarget(&s->transform());
  }
  mover->ChangeMoveStatus(true);
}

#include "game/hud/ui_mission_controller.h"

#include "engine/core/game_object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/core/type_registry.h"
#include "game/orders/order_controller.h"
#include "game/cargo/port.h"
#include "game/core/extensions.h"
#include "game/levels/level_manager.h"

ENGINE_REGISTER_COMPONENT(UIMissionController)
    .Method("NewMission", &UIMissionController::NewMission)
    .Method("RestoreLinks", &UIMissionController::RestoreLinks);

void UIMissionController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("coloringBG", coloringBG);
  v.Field("missionText", missionText);
  v.Field("withMission", withMission);
  v.Field("withOutMission", withOutMission);
  v.Field("player", player);
  v.Field("orderController", orderController);
}

void UIMissionController::OnCreate() {
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->levelStart.Add({this, &UIMissionController::RestoreLinks});
    levelManager_ = manager;
  }
}

void UIMissionController::OnDeactivate() {
  if (OrderController* orders = listeningTo_.Get()) orders->InfoArrivalePort.Remove({this, &UIMissionController::NewMission});
  listeningTo_.Reset();
}

void UIMissionController::OnDestroy() {
  if (LevelManager* manager = levelManager_.Get()) manager->levelStart.Remove({this, &UIMissionController::RestoreLinks});
}

void UIMissionController::RestoreLinks() {
  LevelManager* manager = LevelManager::Instance();
  engine::GameObject* level = manager ? manager->currentLevel.Get() : nullptr;
  OrderController* orders = level ? level->GetComponent<OrderController>() : nullptr;
  orderController = orders;
  if (!orders) {
    engine::Log::Error("UIMissionController: the level has no OrderController on its root", this);
    return;
  }
  player = orders->_player;
  if (OrderController* old = listeningTo_.Get()) old->InfoArrivalePort.Remove({this, &UIMissionController::NewMission});
  orders->InfoArrivalePort.Add({this, &UIMissionController::NewMission});
  listeningTo_ = orders;
  NewMission();
}

void UIMissionController::NewMission() {
  const OrderController* orders = orderController.Get();
  const Port* arrival = orders ? orders->ArrivalPort() : nullptr;
  if (engine::TextLabel* label = missionText.Get()) Extensions::SetLocalizedText(*label, arrival ? arrival->NameKey() : kNoMissionKey);
  if (engine::UiImage* bg = coloringBG.Get()) bg->SetColor(arrival ? withMission : withOutMission);
}

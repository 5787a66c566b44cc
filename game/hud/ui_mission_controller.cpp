/*
 * Shows the current order on the mission label, with its colour and box count. Now() reads the
 * state of the order controller, compass and hold into a small Shown value, and NewMission stores
 * it in shown_ and writes it to the widgets. Redrawing comes from two sides: the order
 * controller's InfoArrivalePort event, and OnFrame, which redraws when a fresh Now() differs from
 * shown_.
 */
#include "game/hud/ui_mission_controller.h"

#include "engine/core/game_object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/orders/compass.h"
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
  v.Field("boxes", boxes);
  v.Field("boxCount", boxCount);
}

void UIMissionController::OnCreate() {
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->levelStart.Add({this, &UIMissionController::RestoreLinks});
    levelManager_ = manager;
  }
}

void UIMissionController::OnDeactivate() {
  // Only the order events are dropped here. The level start callback stays until OnDestroy, which
  // is how the next level can link the label again; resetting listeningTo_ also stops the polling
  // in OnFrame.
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
  // Removed from the old controller before adding to the new one, so a level start that finds the
  // same controller does not leave two subscriptions.
  if (OrderController* old = listeningTo_.Get()) old->InfoArrivalePort.Remove({this, &UIMissionController::NewMission});
  orders->InfoArrivalePort.Add({this, &UIMissionController::NewMission});
  listeningTo_ = orders;
  // Drawn directly because OnFrame might not: a level with no port to name gives a Shown equal to
  // the default one, and no difference would be seen.
  NewMission();
}

UIMissionController::Shown UIMissionController::Now() const {
  const OrderController* orders = orderController.Get();
  Shown now;
  if (!orders) return now;
  // An arrival port means an order is running and takes precedence over the compass. `boxes` is
  // then 0 or more, 0 also standing for a ship without a hold; with no order it stays -1.
  if (const Port* arrival = orders->ArrivalPort()) {
    now.port = arrival;
    now.carrying = true;
    const engine::GameObject* ship = player.Get();
    const CargoContainer* hold = ship ? ship->GetComponent<CargoContainer>() : nullptr;
    now.boxes = hold ? static_cast<int>(hold->Cargoes.size()) : 0;
    return now;
  }
  const Compass* compass = orders->_compass.Get();
  const engine::Transform* target = compass ? compass->Target() : nullptr;
  // A compass target that is not a Port gives null, which shows the text without a port name.
  now.port = target ? target->gameObject().GetComponent<Port>() : nullptr;
  return now;
}

void UIMissionController::OnFrame() {
  if (listeningTo_ && !(Now() == shown_)) NewMission();
}

void UIMissionController::NewMission() {
  shown_ = Now();
  // The pointer is stored as void but comes from a Port in Now(), so the cast back is valid. It is
  // followed only here, right after being read; OnFrame just compares addresses.
  const Port* port = static_cast<const Port*>(shown_.port);
  if (engine::TextLabel* label = missionText.Get()) {
    // The port's name goes in as its key, so that one pass puts both texts in the player's language.
    const std::string line = port ? Extensions::Localize(shown_.carrying ? kDeliverKey : kPickUpKey) : std::string(kNoMissionKey);
    std::string text = line;
    // 6 is the length of "{port}". A translation without that marker is shown unchanged.
    if (const size_t at = text.find("{port}"); port && at != std::string::npos) text.replace(at, 6, "[" + port->NameKey() + "]");
    Extensions::SetLocalizedText(*label, text);
  }
  // Switched only on a real change, as NewMission also runs for every change of the box count.
  if (engine::GameObject* icon = boxes.Get(); icon && icon->ActiveSelf() != shown_.carrying) icon->SetActive(shown_.carrying);
  if (engine::TextLabel* count = boxCount.Get(); count && shown_.carrying) count->SetText(std::to_string(shown_.boxes));
  if (engine::UiImage* bg = coloringBG.Get()) bg->SetColor(shown_.carrying ? withMission : withOutMission);
}

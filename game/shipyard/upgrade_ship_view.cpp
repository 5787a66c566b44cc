#include "game/shipyard/upgrade_ship_view.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/port.h"  // the order controller holds ports by Ref
#include "game/orders/order_controller.h"
#include "game/economy/coins_manager.h"
#include "game/ship/fuel.h"

#include <algorithm>
#include <string>

ENGINE_REGISTER_COMPONENT(UpgradeShipView)
    .Method("ShowUpgradeShipMenu", &UpgradeShipView::ShowUpgradeShipMenu)
    .Method("HideUpgradeShipMenu", &UpgradeShipView::HideUpgradeShipMenu);

void UpgradeShipView::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_boostCapacityButton", _boostCapacityButton);
  v.Field("_boostFuelCostButton", _boostFuelCostButton);
  v.Field("_buyNewShip", _buyNewShip);
  v.Field("_capacity", _capacity);
  v.Field("_fuelSupply", _fuelSupply);
  v.Field("_newShip", _newShip);
  v.Field("capacity", capacity);
  v.Field("fuelSupply", fuelSupply);
  v.Field("fuelLevel", fuelLevel);
  v.Field("cargoLevel", cargoLevel);
  v.Field("maxUpgrade", maxUpgrade);
  v.Field("orderController", orderController);
  v.Field("inReachSprite", inReachSprite);
  v.Field("outOfReachSprite", outOfReachSprite);
  v.Field("shipLock", shipLock);
}

void UpgradeShipView::OnCreate() {
  Singleton<UpgradeShipView>::OnCreate();
  OrderController::created.Add({this, &UpgradeShipView::SetOrderController});
}

void UpgradeShipView::OnFirstFrame() {
  if (CoinsManager::InstanceIsNotNull() || engine::Scene::Active().FindFirst<CoinsManager>()) {
    coins_ = CoinsManager::Instance();
    if (coins_) coins_->CoinsCount.GetObservable().Subscribe({this, &UpgradeShipView::RefreshReach});
  }
  RefreshReach();
}

void UpgradeShipView::OnDestroy() {
  OrderController::created.Remove({this, &UpgradeShipView::SetOrderController});
  if (CoinsManager* c = coins_.Get()) c->CoinsCount.GetObservable().UnSubscribe({this, &UpgradeShipView::RefreshReach});
}

int32_t UpgradeShipView::CargoLevel() {
  if (!cargoLevel) cargoLevel = engine::Scene::Active().FindFirst<CargoContainer>();
  return cargoLevel ? std::clamp(cargoLevel->GetLevel(), 0, std::max(0, maxUpgrade)) : 0;
}

int32_t UpgradeShipView::FuelLevel() {
  if (!fuelLevel) fuelLevel = engine::Scene::Active().FindFirst<Fuel>();
  return fuelLevel ? std::clamp(fuelLevel->GetLevel(), 0, std::max(0, maxUpgrade)) : 0;
}

void UpgradeShipView::SetBoostCapacityCost(int32_t cost) {
  capacityCost_ = cost;
  if (engine::UiImage* bar = capacity.Get()) bar->SetFillAmount(maxUpgrade > 0 ? float(CargoLevel()) / maxUpgrade : 1.f);
  if (engine::TextLabel* label = _capacity.Get()) label->SetText(std::to_string(cost));
  RefreshReach();
}

void UpgradeShipView::SetBoostFuelCost(int32_t cost) {
  fuelCost_ = cost;
  if (engine::TextLabel* label = _fuelSupply.Get()) label->SetText(std::to_string(cost));
  if (engine::UiImage* bar = fuelSupply.Get()) bar->SetFillAmount(maxUpgrade > 0 ? float(FuelLevel()) / maxUpgrade : 1.f);
  RefreshReach();
}

void UpgradeShipView::SetUpgradeShipCost(int32_t shipCost) {
  shipCost_ = shipCost;
  if (engine::TextLabel* label = _newShip.Get()) label->SetText(std::to_string(shipCost));
  RefreshReach();
}

void UpgradeShipView::HideUpgradeShipButton() {
  if (engine::Button* b = _buyNewShip.Get()) b->gameObject().SetActive(false);
}

void UpgradeShipView::SetOrderController(OrderController* order) { orderController = order; }
OrderController* UpgradeShipView::Order() const { return orderController.Get(); }

void UpgradeShipView::ShowUpgradeShipMenu() { gameObject().SetActive(true); }
void UpgradeShipView::HideUpgradeShipMenu() { gameObject().SetActive(false); }

void UpgradeShipView::Face(engine::Button* button, bool inReach) {
  if (!button || !outOfReachSprite) return;
  auto* image = dynamic_cast<engine::UiImage*>(button->TargetGraphic());
  if (!image) image = button->GetComponent<engine::UiImage>();
  if (!image) return;
  if (!inReachSprite) inReachSprite = image->SpriteRef();
  image->SetSprite(inReach ? inReachSprite.Shared() : outOfReachSprite.Shared());
}

void UpgradeShipView::RefreshReach() {
  int64_t balance = coins_ ? coins_->Balance() : 0;
  Face(_boostCapacityButton.Get(), CargoLevel() < maxUpgrade && balance >= capacityCost_);
  Face(_boostFuelCostButton.Get(), FuelLevel() < maxUpgrade && balance >= fuelCost_);
  Face(_buyNewShip.Get(), balance >= shipCost_);
  if (engine::GameObject* lock = shipLock.Get(); lock && lock->ActiveSelf() != (balance < shipCost_))
    lock->SetActive(balance < shipCost_);
}

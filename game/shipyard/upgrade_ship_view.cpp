/*
 * Shows the shop panel: prices, level bars, gain lines, button sprites and the lock on the next
 * ship. Each of the three cost setters stores its price, updates its widgets and ends in
 * RefreshReach, which compares the stored prices with the balance; a change of the coins calls
 * RefreshReach too. The hold and the tank are looked up when first needed and then kept, and both
 * the bars and the gain lines read from them. Widgets that are not set are skipped.
 */
#include "game/shipyard/upgrade_ship_view.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "game/cargo/cargo_container.h"
#include "game/cargo/port.h"  // the order controller holds ports by Ref
#include "game/orders/order_controller.h"
#include "game/economy/coins_manager.h"
#include "game/core/extensions.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/ship/fuel.h"

#include <cmath>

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
  v.Field("capacityGain", capacityGain);
  v.Field("fuelGain", fuelGain);
}

void UpgradeShipView::OnCreate() {
  Singleton<UpgradeShipView>::OnCreate();
  // An order controller announces itself through this event. CargoLevel and FuelLevel ask it for
  // the ship before they search the scene.
  OrderController::created.Add({this, &UpgradeShipView::SetOrderController});
}

void UpgradeShipView::OnFirstFrame() {
  // Without a coins manager nothing is subscribed, and RefreshReach counts the balance as 0.
  if (CoinsManager::InstanceIsNotNull() || engine::Scene::Active().FindFirst<CoinsManager>()) {
    coins_ = CoinsManager::Instance();
    if (coins_) coins_->CoinsCount.GetObservable().Subscribe({this, &UpgradeShipView::RefreshReach});
  }
  RefreshReach();
}

void UpgradeShipView::OnActivate() {
  Singleton::OnActivate();
  ShowGains();
}

void UpgradeShipView::OnDestroy() {
  OrderController::created.Remove({this, &UpgradeShipView::SetOrderController});
  // Uses the manager kept in OnFirstFrame, so the callback is taken from the same counter it was
  // given to, if that one still exists.
  if (CoinsManager* c = coins_.Get()) c->CoinsCount.GetObservable().UnSubscribe({this, &UpgradeShipView::RefreshReach});
}

// Also finds the hold and keeps it in cargoLevel, which ShowGains relies on. The level is limited
// to 0..maxUpgrade, so the bar stays between empty and full; without a hold it is 0.
int32_t UpgradeShipView::CargoLevel() {
  // The ship of the level's orders first: other holds (a model's own) carry no level data.
  if (!cargoLevel)
    if (OrderController* order = orderController.Get()) cargoLevel = order->_cargoContainer.Get();
  if (!cargoLevel) cargoLevel = engine::Scene::Active().FindFirst<CargoContainer>();
  return cargoLevel ? std::clamp(cargoLevel->GetLevel(), 0, std::max(0, maxUpgrade)) : 0;
}

// The same for the tank, which is looked for on the order controller's player before the scene is
// searched.
int32_t UpgradeShipView::FuelLevel() {
  if (!fuelLevel)
    if (OrderController* order = orderController.Get(); order && order->_player) fuelLevel = order->_player->GetComponent<Fuel>();
  if (!fuelLevel) fuelLevel = engine::Scene::Active().FindFirst<Fuel>();
  return fuelLevel ? std::clamp(fuelLevel->GetLevel(), 0, std::max(0, maxUpgrade)) : 0;
}

void UpgradeShipView::SetBoostCapacityCost(int32_t cost) {
  // Stored before RefreshReach runs, since that compares the balance with it.
  capacityCost_ = cost;
  // Level 3 of 10 fills 0.3 of the bar. With no levels for sale the bar is full, which also avoids
  // a division by zero.
  if (engine::UiImage* bar = capacity.Get()) bar->SetFillAmount(maxUpgrade > 0 ? float(CargoLevel()) / maxUpgrade : 1.f);
  if (engine::TextLabel* label = _capacity.Get()) label->SetText(std::to_string(cost));
  ShowGains();
  RefreshReach();
}

void UpgradeShipView::SetBoostFuelCost(int32_t cost) {
  fuelCost_ = cost;
  if (engine::TextLabel* label = _fuelSupply.Get()) label->SetText(std::to_string(cost));
  if (engine::UiImage* bar = fuelSupply.Get()) bar->SetFillAmount(maxUpgrade > 0 ? float(FuelLevel()) / maxUpgrade : 1.f);
  ShowGains();
  RefreshReach();
}

void UpgradeShipView::SetUpgradeShipCost(int32_t shipCost) {
  shipCost_ = shipCost;
  if (engine::TextLabel* label = _newShip.Get()) label->SetText(std::to_string(shipCost));
  RefreshReach();
}

namespace {

// "{now} → {next} boxes" in the player's language; at the boost's top its own line ("30 boxes, the
// biggest hold"), from the key with "_top" added.
void ShowGain(engine::TextLabel* label, const std::string& key, int64_t now, int64_t step, bool atTop) {
  if (!label) return;
  std::string text = Extensions::Localize(atTop ? key + "_top" : key);
  // Replaces the first occurrence of a mark and leaves the text alone when the mark is missing, so
  // a "_top" line may do without {next}.
  auto fill = [&text](std::string_view mark, const std::string& value) {
    if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
  };
  fill("{now}", std::to_string(now));
  // A hold of 20 with a step of 5 fills in 20 and 25.
  fill("{next}", std::to_string(now + step));
  Extensions::SetLocalizedText(*label, text);
}

}  // namespace

void UpgradeShipView::ShowGains() {
  // CargoLevel is called here for its side effect of finding the hold; its result is dropped.
  // Without a hold the line keeps its old text.
  if (CargoLevel(); CargoContainer* hold = cargoLevel.Get()) {
    const LevelController* level = hold->levelController.Get();
    // Without level data the step is 0, so both numbers of the line are the same.
    const LevelData* data = level ? level->levelInfo() : nullptr;
    ShowGain(capacityGain.Get(), "shop.boxes", hold->GetMaxAmountCargo(), data ? data->upgradeCargoCapacityValue : 0,
             CargoLevel() >= maxUpgrade);
  }
  // Works like the hold above. The tank's size is rounded to the nearest whole number, so 49.6
  // shows as 50.
  if (FuelLevel(); Fuel* tank = fuelLevel.Get()) {
    const LevelController* level = tank->levelController.Get();
    const LevelData* data = level ? level->levelInfo() : nullptr;
    ShowGain(fuelGain.Get(), "shop.fuel_amount", std::lround(tank->MaxFuelReserve()), data ? data->upgradeFuelCapacityValue : 0,
             FuelLevel() >= maxUpgrade);
  }
}

void UpgradeShipView::HideUpgradeShipButton() {
  if (engine::Button* b = _buyNewShip.Get()) b->gameObject().SetActive(false);
}

void UpgradeShipView::SetOrderController(OrderController* order) { orderController = order; }
OrderController* UpgradeShipView::Order() const { return orderController.Get(); }

void UpgradeShipView::ShowUpgradeShipMenu() {
  gameObject().SetActive(true);
  ShowGains();  // the hold and the tank may have been built after the last prices
}
void UpgradeShipView::HideUpgradeShipMenu() { gameObject().SetActive(false); }

// Swaps only the sprite; the button still takes clicks, and the purchase itself does the refusing.
// Without an outOfReachSprite the buttons keep the look they have.
void UpgradeShipView::Face(engine::Button* button, bool inReach) {
  if (!button || !outOfReachSprite) return;
  // The button's target graphic is preferred; if that is not an image, the image on the button's
  // own object is used.
  auto* image = dynamic_cast<engine::UiImage*>(button->TargetGraphic());
  if (!image) image = button->GetComponent<engine::UiImage>();
  if (!image) return;
  // Has to happen before the first SetSprite, or the out-of-reach sprite could be taken for the
  // normal one. The field is shared: when it was not set, the sprite of the first button that gets
  // here serves all three.
  if (!inReachSprite) inReachSprite = image->SpriteRef();
  image->SetSprite(inReach ? inReachSprite.Shared() : outOfReachSprite.Shared());
}

void UpgradeShipView::RefreshReach() {
  int64_t balance = coins_ ? coins_->Balance() : 0;
  // A boost at its top level looks out of reach however large the balance is. A balance equal to
  // the price is enough, so 100 coins reach a price of 100.
  Face(_boostCapacityButton.Get(), CargoLevel() < maxUpgrade && balance >= capacityCost_);
  Face(_boostFuelCostButton.Get(), FuelLevel() < maxUpgrade && balance >= fuelCost_);
  Face(_buyNewShip.Get(), balance >= shipCost_);
  // The lock shows exactly when the ship is out of reach. It is switched only when its state
  // differs, because this runs at every change of the coins.
  if (engine::GameObject* lock = shipLock.Get(); lock && lock->ActiveSelf() != (balance < shipCost_))
    lock->SetActive(balance < shipCost_);
}

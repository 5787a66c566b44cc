// UpgradeShipView: the shop panel. Three buttons (hold, tank, next ship), their price labels, the
// level bars of the hold and the tank, and what each boost gives ("10 → 15 boxes", "120 → 160 fuel"). A button whose purchase is
// out of reach (too dear, or the boost at its highest level) keeps working but wears the grey face, so the player sees it at a
// glance.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"
#include "game/core/singleton.h"

#include <cstdint>

class CargoContainer;
class Fuel;
class OrderController;

class UpgradeShipView : public Singleton<UpgradeShipView> {
 public:
  engine::Ref<engine::Button> _boostCapacityButton, _boostFuelCostButton, _buyNewShip;
  engine::Ref<engine::TextLabel> _capacity, _fuelSupply, _newShip;
  engine::Ref<engine::UiImage> capacity, fuelSupply;      // level bars (fill = level / maxUpgrade)
  engine::Ref<engine::TextLabel> capacityGain, fuelGain;  // now → next, in the player's language
  engine::Ref<Fuel> fuelLevel;
  engine::Ref<CargoContainer> cargoLevel;
  int32_t maxUpgrade = 10;
  engine::Ref<OrderController> orderController;
  // The faces of a button in and out of reach (the in-reach face is the button's own, when unset).
  engine::AssetRef<engine::Sprite> inReachSprite, outOfReachSprite;
  engine::Ref<engine::GameObject> shipLock;  // a padlock shown while the next ship is out of reach

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;      // keeps every order controller created after it (OrderController::created)
  void OnFirstFrame() override;  // follows the balance to grey the buttons
  void OnActivate() override;    // the lines of what the boosts give, as the ship is now
  void OnDestroy() override;

  int32_t CargoLevel();
  int32_t FuelLevel();
  int32_t MaxUpgrade() const { return maxUpgrade; }

  void SetBoostCapacityCost(int32_t cost);
  void SetBoostFuelCost(int32_t cost);
  void SetUpgradeShipCost(int32_t shipCost);
  void HideUpgradeShipButton();
  void ShowUpgradeShipMenu();
  void HideUpgradeShipMenu();
  void SetOrderController(OrderController* order);
  OrderController* Order() const;

  // Greys the buttons whose purchase the balance cannot cover or whose boost is at its top.
  void RefreshReach();

 private:
  void Face(engine::Button* button, bool inReach);
  void ShowGains();
  int32_t capacityCost_ = 0, fuelCost_ = 0, shipCost_ = 0;
  engine::Ref<class CoinsManager> coins_;
};

// UpgradeShipMenuPresenter: wires the shop panel to its model. Clicks become purchase attempts through
// OnTryUpgrade (the controller charges the coins and runs the purchase); price changes of the model
// become labels, bars and, for the last ship, a hidden button. Buying the next ship ends the level.
#pragma once

#include <cstdint>
#include <functional>

class UpgradeShipMenuModel;
class UpgradeShipView;

class UpgradeShipMenuPresenter {
 public:
  // The purchase and its cost in; whether it was bought out.
  using TryUpgrade = std::function<bool(std::function<void()> upgrade, int32_t cost)>;
  TryUpgrade OnTryUpgrade;

  UpgradeShipMenuPresenter(UpgradeShipView* view, UpgradeShipMenuModel* model);
  ~UpgradeShipMenuPresenter();

  void OnClickBoostCapacityButton();
  void OnClickBoostFuelButton();
  void OnClickUpgradeShip();

 private:
  void ChangeBoostCapacityCost(int32_t cost);
  void ChangeBoostFuelCost(int32_t cost);
  void ChangeNewShipCost(int32_t cost);

  UpgradeShipView* _upgradeShipView;  // the panel outlives the presenter: both belong to the level
  UpgradeShipMenuModel* _upgradeShipMenuModel;
};

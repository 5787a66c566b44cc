// UpgradeController: the level's shop. When created it takes the shop panel (UpgradeShipView) and
// makes the model and the presenter, so that the prices are on the panel before it is first shown.
// Every purchase goes through CoinsManager::SpendMoney: a shortfall takes nothing and buys nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/shipyard/upgrade_ship_menu_model.h"
#include "game/shipyard/upgrade_ship_menu_presenter.h"

#include <cstdint>
#include <functional>
#include <memory>

class CargoContainer;
class Fuel;
class LevelController;
class ShipModelController;
class UpgradeShipView;

class UpgradeController : public engine::Component {
 public:
  std::unique_ptr<UpgradeShipMenuPresenter> _upgradeShipMenuPresenter;
  engine::Ref<engine::GameObject> UIUpgradeMenu;
  engine::Ref<UpgradeShipView> _upgradeShipView;
  std::unique_ptr<UpgradeShipMenuModel> _upgradeShipMenuModel;
  engine::Ref<CargoContainer> _cargoContainer;
  engine::Ref<Fuel> _fuel;
  engine::Ref<ShipModelController> _shipModelController;
  engine::Ref<LevelController> levelController;

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  void Init();
  // Charges `costUpgrade`; runs `upgrade` only when the coins were there.
  bool UpgradeShip(const std::function<void()>& upgrade, int32_t costUpgrade);

 private:
  bool subscribed_ = false;
};

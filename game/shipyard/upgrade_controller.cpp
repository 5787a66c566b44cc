/*
 * Sets up the level's shop and takes the coins for what it sells. On creation it fetches the
 * panel, builds the model and the presenter over it, and has the model announce the first prices.
 * Later a click travels from the presenter through OnTryUpgrade into UpgradeShip, which charges
 * the coins and then runs the purchase it was given. The handler is in place only while the
 * component is active.
 */
#include "game/shipyard/upgrade_controller.h"

#include "engine/audio/audio.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"
#include "game/cargo/cargo_container.h"
#include "game/economy/coins_manager.h"
#include "game/shipyard/upgrade_ship_view.h"
#include "game/levels/level_controller.h"
#include "game/ship/fuel.h"
#include "game/ship/ship_model_controller.h"

ENGINE_REGISTER_COMPONENT(UpgradeController);

void UpgradeController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Opaque("_upgradeShipMenuPresenter", &_upgradeShipMenuPresenter, typeid(_upgradeShipMenuPresenter));
  v.Field("UIUpgradeMenu", UIUpgradeMenu);
  v.Field("_upgradeShipView", _upgradeShipView);
  v.Opaque("_upgradeShipMenuModel", &_upgradeShipMenuModel, typeid(_upgradeShipMenuModel));
  v.Field("_cargoContainer", _cargoContainer);
  v.Field("_fuel", _fuel);
  v.Field("_shipModelController", _shipModelController);
  v.Field("levelController", levelController);
}

void UpgradeController::OnCreate() {
  _upgradeShipView = UpgradeShipView::Instance();
  if (UpgradeShipView* view = _upgradeShipView.Get()) UIUpgradeMenu = &view->gameObject();
  // The level's root shows and hides the panel; the shop hands it over, since the root sits below it.
  if (LevelController* level = levelController.Get(); level && UIUpgradeMenu) level->_upgradeShipMenu = UIUpgradeMenu;
  Init();
}

void UpgradeController::Init() {
  _upgradeShipMenuModel = std::make_unique<UpgradeShipMenuModel>();
  if (UpgradeShipView* view = _upgradeShipView.Get()) _upgradeShipMenuModel->SetMaxLevel(view->MaxUpgrade());
  _upgradeShipMenuPresenter = std::make_unique<UpgradeShipMenuPresenter>(_upgradeShipView.Get(), _upgradeShipMenuModel.get());
  // Comes after SetMaxLevel, which limits the levels the prices are made from, and after the
  // presenter, which has to be subscribed already: Init fires the three price events, and nobody
  // would put those first prices on the panel.
  _upgradeShipMenuModel->Init(_cargoContainer.Get(), _fuel.Get(), _shipModelController.Get(), levelController.Get());
  OnActivate();
}

void UpgradeController::OnActivate() {
  // Reached both from the engine and from Init. Before Init there is no presenter to hook up, and
  // afterwards the flag turns a second call into nothing.
  if (subscribed_ || !_upgradeShipMenuPresenter) return;
  _upgradeShipMenuPresenter->OnTryUpgrade = [this](const std::function<void()>& upgrade, int32_t cost) {
    return UpgradeShip(upgrade, cost);
  };
  subscribed_ = true;
}

void UpgradeController::OnDeactivate() {
  if (_upgradeShipMenuPresenter) _upgradeShipMenuPresenter->OnTryUpgrade = nullptr;
  subscribed_ = false;
}

void UpgradeController::OnDestroy() {
  // The presenter goes first: it holds a plain pointer to the model, and its destructor takes the
  // click listeners off the buttons.
  _upgradeShipMenuPresenter.reset();
  _upgradeShipMenuModel.reset();
}

bool UpgradeController::UpgradeShip(const std::function<void()>& upgrade, int32_t costUpgrade) {
  CoinsManager* coins = CoinsManager::Instance();
  if (!coins) return false;
  // The price and what it buys are one commit: a kill between them keeps both or neither.
  engine::PrefsTransaction purchase;
  // With 80 coins and a cost of 100 nothing is taken, "Denied" plays, `upgrade` does not run and
  // the caller gets false.
  bool paid = coins->SpendMoney(costUpgrade);
  engine::Audio::Play(paid ? "Purchase" : "Denied");
  if (paid && upgrade) upgrade();
  return paid;
}

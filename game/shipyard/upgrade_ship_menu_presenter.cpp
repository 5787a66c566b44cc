/*
 * Carries clicks from the shop panel to the model and prices back. A click handler passes
 * OnTryUpgrade the purchase as a callback, together with the price of that moment; the callback
 * runs the model, and the model's price event comes back here to update the panel. While
 * OnTryUpgrade is empty, clicks do nothing. View and model are plain pointers that the presenter
 * does not own.
 */
#include "game/shipyard/upgrade_ship_menu_presenter.h"

#include "engine/prefs/prefs.h"
#include "game/shipyard/upgrade_ship_menu_model.h"
#include "game/shipyard/upgrade_ship_view.h"
#include "game/levels/level_end_note.h"
#include "game/levels/level_manager.h"

// Either pointer may be null, and a button may be missing; that part is then left unconnected.
UpgradeShipMenuPresenter::UpgradeShipMenuPresenter(UpgradeShipView* view, UpgradeShipMenuModel* model)
    : _upgradeShipView(view), _upgradeShipMenuModel(model) {
  if (view) {
    if (engine::Button* b = view->_boostCapacityButton.Get())
      b->onClick.AddListener({this, &UpgradeShipMenuPresenter::OnClickBoostCapacityButton});
    if (engine::Button* b = view->_boostFuelCostButton.Get())
      b->onClick.AddListener({this, &UpgradeShipMenuPresenter::OnClickBoostFuelButton});
    if (engine::Button* b = view->_buyNewShip.Get())
      b->onClick.AddListener({this, &UpgradeShipMenuPresenter::OnClickUpgradeShip});
  }
  // Added here so that the model's Init, which runs later, already reaches the panel. The
  // destructor leaves these three in place, because the controller destroys the model right after
  // the presenter.
  if (model) {
    model->OnChangeBoostCapacityCost.Add({this, &UpgradeShipMenuPresenter::ChangeBoostCapacityCost});
    model->OnChangeBoostFuelCost.Add({this, &UpgradeShipMenuPresenter::ChangeBoostFuelCost});
    model->OnChangeShipCost.Add({this, &UpgradeShipMenuPresenter::ChangeNewShipCost});
  }
}

// The buttons outlive a presenter that goes with its controller: they must not call into it after.
UpgradeShipMenuPresenter::~UpgradeShipMenuPresenter() {
  // The plain pointer stays non-null after the panel is gone, so the singleton is asked whether
  // there is still a panel whose buttons can be reached.
  if (!_upgradeShipView || !UpgradeShipView::InstanceIsNotNull()) return;
  if (engine::Button* b = _upgradeShipView->_boostCapacityButton.Get())
    b->onClick.RemoveListener({this, &UpgradeShipMenuPresenter::OnClickBoostCapacityButton});
  if (engine::Button* b = _upgradeShipView->_boostFuelCostButton.Get())
    b->onClick.RemoveListener({this, &UpgradeShipMenuPresenter::OnClickBoostFuelButton});
  if (engine::Button* b = _upgradeShipView->_buyNewShip.Get())
    b->onClick.RemoveListener({this, &UpgradeShipMenuPresenter::OnClickUpgradeShip});
}

void UpgradeShipMenuPresenter::OnClickBoostCapacityButton() {
  if (!_upgradeShipView || !_upgradeShipMenuModel) return;
  // At the top level the click ends before any coins are asked for. With a maximum of 10, level 9
  // can still buy and level 10 can't. The test is needed because the panel only changes the
  // button's sprite there.
  if (_upgradeShipView->CargoLevel() >= _upgradeShipView->MaxUpgrade()) return;
  if (OnTryUpgrade)
    OnTryUpgrade([m = _upgradeShipMenuModel] { m->BoostCapacity(); }, _upgradeShipMenuModel->GetBoostCapacityCost());
}

void UpgradeShipMenuPresenter::OnClickBoostFuelButton() {
  if (!_upgradeShipView || !_upgradeShipMenuModel) return;
  if (_upgradeShipView->FuelLevel() >= _upgradeShipView->MaxUpgrade()) return;
  if (OnTryUpgrade) OnTryUpgrade([m = _upgradeShipMenuModel] { m->BoostFuel(); }, _upgradeShipMenuModel->GetBoostFuelCost());
}

// Has no test for the last ship: it relies on ChangeNewShipCost having hidden the button by then.
void UpgradeShipMenuPresenter::OnClickUpgradeShip() {
  if (!_upgradeShipMenuModel || !OnTryUpgrade) return;
  // The price, the ship and the level it opens are one commit: a kill in between must not leave a
  // paid ship on the old level (the player would have to buy another to leave it).
  engine::PrefsTransaction purchase;
  // ShipLevel is read after NewShip has run, so the note gets the level after the purchase. A
  // refused purchase leaves the level running.
  if (OnTryUpgrade([m = _upgradeShipMenuModel] { m->NewShip(); }, _upgradeShipMenuModel->GetNewShipCost())) {
    LevelEndNote::Get().BoughtShip(_upgradeShipMenuModel->ShipLevel());
    if (LevelManager* levels = LevelManager::Instance()) levels->EndLevel();
  }
}

void UpgradeShipMenuPresenter::ChangeBoostCapacityCost(int32_t cost) {
  if (_upgradeShipView) _upgradeShipView->SetBoostCapacityCost(cost);
}

void UpgradeShipMenuPresenter::ChangeBoostFuelCost(int32_t cost) {
  if (_upgradeShipView) _upgradeShipView->SetBoostFuelCost(cost);
}

void UpgradeShipMenuPresenter::ChangeNewShipCost(int32_t cost) {
  if (!_upgradeShipView || !_upgradeShipMenuModel) return;
  // For the last ship the event still carries the old price, so the button is hidden instead of
  // labelled.
  if (_upgradeShipMenuModel->GetShipUpgradeIsMaximized()) _upgradeShipView->HideUpgradeShipButton();
  else _upgradeShipView->SetUpgradeShipCost(cost);
}

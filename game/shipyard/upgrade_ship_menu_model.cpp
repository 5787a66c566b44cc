/*
 * Works out the shop's three prices and applies its purchases. Init stores the parts of the level,
 * prices everything and fires the three events, so listeners have to be added before it. Each
 * purchase changes its part first, then makes the new price from the level that part now reports
 * and fires its own event. No coins are taken here: the caller charges them before it runs a
 * purchase.
 */
#include "game/shipyard/upgrade_ship_menu_model.h"

#include "engine/core/log.h"
#include "game/cargo/cargo_container.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/ship/fuel.h"
#include "game/ship/ship_model_controller.h"

#include <algorithm>
#include <limits>

namespace {

// Limits a stored level to 0..maxLevel and logs when it had to: with a maximum of 10, a stored 12
// is priced as 10 and -3 as 0. The inner max is needed because std::clamp is undefined when the
// upper bound lies below the lower one.
int32_t Sound(int32_t stored, int32_t maxLevel, const char* key) {
  int32_t sound = std::clamp(stored, 0, std::max(0, maxLevel));
  if (sound != stored)
    engine::Log::Warning(fmt::format("shop: stored \"{}\" is {}, outside 0-{}; priced as {}", key, stored, maxLevel, sound));
  return sound;
}

}  // namespace

void UpgradeShipMenuModel::Init(CargoContainer* cargo, Fuel* fuel, ShipModelController* ships, LevelController* level) {
  _cargoContainer = cargo;
  _fuel = fuel;
  _shipModelController = ships;
  _levelController = level;
  ShopOpen();
  OnChangeBoostCapacityCost.Invoke(_boostCapacityCost);
  OnChangeBoostFuelCost.Invoke(_boostFuelCost);
  OnChangeShipCost.Invoke(_newShipModelCost);
}

const LevelData* UpgradeShipMenuModel::Data() const {
  LevelController* level = _levelController.Get();
  return level ? level->levelInfo() : nullptr;
}

// Base 100, step 50 and level 3 give 250. The sum is made in 64 bits, where two int32 factors and
// the base always fit; a negative result becomes 0.
int32_t UpgradeShipMenuModel::BoostCost(int32_t base, int32_t step, int32_t level) {
  int64_t cost = static_cast<int64_t>(base) + static_cast<int64_t>(step) * level;
  return static_cast<int32_t>(std::clamp<int64_t>(cost, 0, std::numeric_limits<int32_t>::max()));
}

int32_t UpgradeShipMenuModel::CargoLevel() const {
  CargoContainer* cargo = _cargoContainer.Get();
  return cargo ? Sound(cargo->GetLevel(), maxLevel_, "LEVEL_CARGO") : 0;
}

int32_t UpgradeShipMenuModel::FuelLevel() const {
  Fuel* fuel = _fuel.Get();
  return fuel ? Sound(fuel->GetLevel(), maxLevel_, "LEVEL_FUEL") : 0;
}

// Limited only at the lower end. The upper end depends on the price list and not on maxLevel_, so
// PriceShip tests it.
int32_t UpgradeShipMenuModel::ShipLevel() const {
  ShipModelController* ships = _shipModelController.Get();
  return ships ? std::max(0, ships->ShipLevel()) : 0;
}

bool UpgradeShipMenuModel::GetShipUpgradeIsMaximized() const {
  ShipModelController* ships = _shipModelController.Get();
  return ships && ships->ShipIsMaximized();
}

// Without level data the price keeps its previous value; the same holds for the other two.
void UpgradeShipMenuModel::PriceCapacity() {
  if (const LevelData* d = Data())
    _boostCapacityCost = BoostCost(d->basePriceToCargoCapacityUpgrade, d->multiplyPriceToCargoCapacitye, CargoLevel());
}

void UpgradeShipMenuModel::PriceFuel() {
  if (const LevelData* d = Data())
    _boostFuelCost = BoostCost(d->basePriceToFuelCapacityUpgrade, d->multiplyPriceToFuelCapacity, FuelLevel());
}

void UpgradeShipMenuModel::PriceShip() {
  if (GetShipUpgradeIsMaximized()) return;  // the last price stays: the button goes anyway
  const LevelData* d = Data();
  if (!d) return;
  int32_t level = ShipLevel();
  if (level >= static_cast<int32_t>(d->shipPrices.size())) {
    // The content check makes this a start-up error; a store edited past the list must still not
    // read outside it, nor sell the ship for nothing.
    engine::Log::Warning(fmt::format("shop: no price for ship level {} (the list has {}); the next ship is not sold", level,
                                     d->shipPrices.size()));
    _newShipModelCost = std::numeric_limits<int32_t>::max();
    return;
  }
  // With prices {200, 500} and ship level 1 the next ship costs 500. A negative entry counts as 0.
  _newShipModelCost = std::max(0, d->shipPrices[static_cast<size_t>(level)]);
}

void UpgradeShipMenuModel::ShopOpen() {
  PriceCapacity();
  PriceFuel();
  PriceShip();
}

void UpgradeShipMenuModel::BoostCapacity() {
  if (CargoContainer* cargo = _cargoContainer.Get()) cargo->ChangeMaxCountCargo();
  PriceCapacity();
  OnChangeBoostCapacityCost.Invoke(_boostCapacityCost);
}

void UpgradeShipMenuModel::BoostFuel() {
  if (Fuel* fuel = _fuel.Get()) fuel->ChangeMaxFuelReserve();
  PriceFuel();
  OnChangeBoostFuelCost.Invoke(_boostFuelCost);
}

// The event fires even when the last ship has just been bought and the price did not change: the
// presenter uses it to hide the button.
void UpgradeShipMenuModel::NewShip() {
  if (ShipModelController* ships = _shipModelController.Get()) ships->UpgradeShip();
  PriceShip();
  OnChangeShipCost.Invoke(_newShipModelCost);
}

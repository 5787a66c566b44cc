// UpgradeShipMenuModel: the shop's prices and purchases. The two boosts cost a base price plus a step
// per level already bought (both from the level's balance data); the next ship costs its entry of the
// ship price list. A purchase runs only after its coins were taken (UpgradeController), then tells
// the view the new price through the three events.
#pragma once

#include "engine/core/action.h"
#include "engine/core/object.h"

#include <cstdint>

class CargoContainer;
class Fuel;
class LevelController;
class LevelData;
class ShipModelController;

class UpgradeShipMenuModel {
 public:
  engine::Action<int32_t> OnChangeBoostCapacityCost, OnChangeBoostFuelCost, OnChangeShipCost;

  // Stores the four, prices everything and announces the three prices in that order.
  void Init(CargoContainer* cargo, Fuel* fuel, ShipModelController* ships, LevelController* level);
  void ShopOpen();  // prices everything afresh

  void BoostCapacity();
  void BoostFuel();
  void NewShip();

  int32_t GetBoostCapacityCost() const { return _boostCapacityCost; }
  int32_t GetBoostFuelCost() const { return _boostFuelCost; }
  int32_t GetNewShipCost() const { return _newShipModelCost; }
  bool GetShipUpgradeIsMaximized() const;

  // Levels as the shop prices them: a stored level outside 0..maxLevel (a damaged store) is read as
  // the nearest end, with a warning, so that no price overflows and no list is read out of range.
  int32_t CargoLevel() const;
  int32_t FuelLevel() const;
  int32_t ShipLevel() const;
  void SetMaxLevel(int32_t maxLevel) { maxLevel_ = maxLevel; }

  // base + step x level, kept within the int range.
  static int32_t BoostCost(int32_t base, int32_t step, int32_t level);

 private:
  const LevelData* Data() const;
  void PriceCapacity();
  void PriceFuel();
  void PriceShip();

  int32_t _boostCapacityCost = 0;
  int32_t _boostFuelCost = 0;
  int32_t _newShipModelCost = 0;
  engine::Ref<CargoContainer> _cargoContainer;
  engine::Ref<Fuel> _fuel;
  engine::Ref<ShipModelController> _shipModelController;
  engine::Ref<LevelController> _levelController;
  int32_t maxLevel_ = 10;
};

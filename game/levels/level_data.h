// LevelData: the balance of one level layout (pay per box, hold and tank sizes, upgrade prices and
// steps, ship prices, the share of the hold a shark bite costs). An asset edited as a JSON file under
// content/Game/; the hold, the tank and the shop reach it through their layout's LevelController.
#pragma once

#include "engine/serialize/asset.h"
#include "engine/serialize/content_error.h"
#include "engine/core/field_visitor.h"

#include <cstdint>
#include <string>
#include <vector>

// The range of one shark bite, in percent of the hold capacity.
struct percentAttack {
  float minPercentaAfterAttack = 0;
  float maxPercentaAfterAttack = 0;

  void Visit(engine::FieldVisitor& v);
};

class LevelData : public engine::Asset {
 public:
  int32_t priceForOneBox = 0;
  int32_t baseCargoCapacity = 0;
  int32_t baseFuelCapacity = 0;
  percentAttack percentToLostCargoAfterAttack;
  int32_t multiplyPriceToFuelCapacity = 0;
  int32_t basePriceToFuelCapacityUpgrade = 0;
  int32_t upgradeFuelCapacityValue = 0;
  int32_t multiplyPriceToCargoCapacitye = 0;
  int32_t basePriceToCargoCapacityUpgrade = 0;
  int32_t upgradeCargoCapacityValue = 0;
  std::vector<int32_t> shipPrices;

  void Visit(engine::FieldVisitor& v) override;

  // What the game cannot play with: a hold or a tank of no size, negative steps or prices, loss
  // bounds outside 0-100 or the wrong way round. One error per problem, naming `file` and the field.
  void Check(const std::string& file, std::vector<engine::ContentError>& errors) const;

  static constexpr int64_t kMaxHoldBoxes = 1000;  // the hold at the last boost level, and so each stack
  static constexpr int64_t kMaxTank = 1000000;    // fuel units at the last boost level
};

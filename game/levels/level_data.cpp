/*
 * Names the balance fields for the visitor and checks that their values can be played. Check
 * changes nothing in the asset and carries on after a failure, so one run can report several
 * problems. Upgrades are judged by the total they reach at kMaxBoostLevel, not by the step alone,
 * and the two bite bounds are compared with each other only once both are in range.
 */
#include "game/levels/level_data.h"

#include "engine/core/type_registry.h"
#include "game/core/stored_levels.h"

#include <fmt/format.h>

#include <cmath>

ENGINE_REGISTER_ASSET(LevelData);

// Check repeats these names in its errors, so a renamed field has to change in both places.
void percentAttack::Visit(engine::FieldVisitor& v) {
  v.Field("minPercentaAfterAttack", minPercentaAfterAttack);
  v.Field("maxPercentaAfterAttack", maxPercentaAfterAttack);
}

void LevelData::Visit(engine::FieldVisitor& v) {
  v.Field("priceForOneBox", priceForOneBox);
  v.Field("baseCargoCapacity", baseCargoCapacity);
  v.Field("baseFuelCapacity", baseFuelCapacity);
  v.Field("percentToLostCargoAfterAttack", percentToLostCargoAfterAttack);
  v.Field("multiplyPriceToFuelCapacity", multiplyPriceToFuelCapacity);
  v.Field("basePriceToFuelCapacityUpgrade", basePriceToFuelCapacityUpgrade);
  v.Field("upgradeFuelCapacityValue", upgradeFuelCapacityValue);
  v.Field("multiplyPriceToCargoCapacitye", multiplyPriceToCargoCapacitye);
  v.Field("basePriceToCargoCapacityUpgrade", basePriceToCargoCapacityUpgrade);
  v.Field("upgradeCargoCapacityValue", upgradeCargoCapacityValue);
  v.Field("shipPrices", shipPrices);
}

void LevelData::Check(const std::string& file, std::vector<engine::ContentError>& errors) const {
  // Adds an error but does not leave Check, so the tests after it still run.
  auto fail = [&](std::string_view field, std::string what) {
    errors.push_back({file, 0, fmt::format("LevelData.{}", field), std::move(what)});
  };
  // A hold of no boxes builds empty stacks and never starts an order; a tank of no size divides
  // the gauge by zero.
  if (baseCargoCapacity <= 0)
    fail("baseCargoCapacity", fmt::format("is {}; the hold needs room for at least one box", baseCargoCapacity));
  if (baseFuelCapacity <= 0) fail("baseFuelCapacity", fmt::format("is {}; the tank size must be positive", baseFuelCapacity));
  // Every box of a hold and of each port's stack is an object with a body: a hold of a million boxes
  // does not load. The ceiling holds for the hold at the shop's last boost level.
  const int64_t topHold = static_cast<int64_t>(baseCargoCapacity) +
                          static_cast<int64_t>(upgradeCargoCapacityValue) * kMaxBoostLevel;
  // A hold too big before any boost is blamed on the base and reported once. A base of 900 with a
  // step of 101 passes this test but is over 1000 after one boost, so the step is named. A
  // negative step is left to the loop below.
  if (baseCargoCapacity > kMaxHoldBoxes)
    fail("baseCargoCapacity", fmt::format("is {}; it must lie within 1-{} boxes", baseCargoCapacity, kMaxHoldBoxes));
  else if (upgradeCargoCapacityValue >= 0 && topHold > kMaxHoldBoxes)
    fail("upgradeCargoCapacityValue", fmt::format("is {}; the hold at boost level {} would take {} boxes, at most {}",
                                                  upgradeCargoCapacityValue, kMaxBoostLevel, topHold, kMaxHoldBoxes));
  // Both factors are widened first, since a large 32-bit step times the boost level could overflow
  // an int.
  const int64_t topTank = static_cast<int64_t>(baseFuelCapacity) +
                          static_cast<int64_t>(upgradeFuelCapacityValue) * kMaxBoostLevel;
  // One error serves both causes: a base of 1200000 is named itself, while a base of 990000 pushed
  // over 1000000 by its step names the step. A base of zero or less and a negative step have their
  // own errors and are kept out of this one.
  if (baseFuelCapacity > 0 && upgradeFuelCapacityValue >= 0 && topTank > kMaxTank)
    fail(baseFuelCapacity > kMaxTank ? "baseFuelCapacity" : "upgradeFuelCapacityValue",
         fmt::format("gives a tank of {} at boost level {}, at most {}", topTank, kMaxBoostLevel, kMaxTank));
  if (priceForOneBox < 0) fail("priceForOneBox", fmt::format("is {}; a delivery cannot cost coins", priceForOneBox));
  // Zero passes for all six; only a negative value is an error.
  const std::pair<std::string_view, int32_t> steps[] = {{"upgradeCargoCapacityValue", upgradeCargoCapacityValue},
                                                        {"upgradeFuelCapacityValue", upgradeFuelCapacityValue},
                                                        {"basePriceToCargoCapacityUpgrade", basePriceToCargoCapacityUpgrade},
                                                        {"multiplyPriceToCargoCapacitye", multiplyPriceToCargoCapacitye},
                                                        {"basePriceToFuelCapacityUpgrade", basePriceToFuelCapacityUpgrade},
                                                        {"multiplyPriceToFuelCapacity", multiplyPriceToFuelCapacity}};
  for (const auto& [field, value] : steps)
    if (value < 0) fail(field, fmt::format("is {}; it must not be negative", value));
  // An empty list passes. The index counts from 0, so the second price of {100, -5} is reported as
  // shipPrices[1].
  for (size_t i = 0; i < shipPrices.size(); ++i)
    if (shipPrices[i] < 0)
      fail(fmt::format("shipPrices[{}]", i), fmt::format("is {}; a price must not be negative", shipPrices[i]));

  const percentAttack& p = percentToLostCargoAfterAttack;
  const std::pair<std::string_view, float> bounds[] = {{"minPercentaAfterAttack", p.minPercentaAfterAttack},
                                                       {"maxPercentaAfterAttack", p.maxPercentaAfterAttack}};
  // Stays true only if both bounds pass alone. A minimum of 120 with a maximum of 50 thus gives
  // one error, for the minimum, and no second one about their order.
  bool inRange = true;
  for (const auto& [field, value] : bounds) {
    // The range test is negated as a whole because asking for value < 0 or value > 100 would be
    // false both times for NaN.
    if (!(value >= 0.f && value <= 100.f)) {  // NaN fails too
      fail(fmt::format("percentToLostCargoAfterAttack.{}", field), fmt::format("is {}; it must lie within 0-100", value));
      inRange = false;
    }
  }
  // Equal bounds pass and make a range of one value.
  if (inRange && p.minPercentaAfterAttack > p.maxPercentaAfterAttack)
    fail("percentToLostCargoAfterAttack",
         fmt::format("the minimum {} is above the maximum {}", p.minPercentaAfterAttack, p.maxPercentaAfterAttack));
}

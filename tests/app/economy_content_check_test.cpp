// The coins', shop's and menus' content check on a folder that gets their rules wrong: each problem
// is listed with the file, the object and the field, and the run fails.
#include "content_fixture.h"

#include <gmock/gmock.h>

namespace {

// Runs the check on one broken fixture and looks for each expected problem as part of some
// reported line. Neither the order of the lines nor further problems matter, so a new rule can add
// lines without breaking this test; what must not be reported needs a check of its own, as for the
// fuel price below.
TEST(EconomyContentCheck, NamesFileObjectAndFieldOfEveryShopAndMenuProblem) {
  // The names bind by position to the members of CheckedContent, so reordering that struct would
  // swap them.
  const auto [lines, status, out] = apptest::CheckFixture("economy_broken");

  using ::testing::HasSubstr;
  const std::vector<std::string> expected = {
      "Scenes/Game.json: Canvas/Shop:UpgradeShipView._boostCapacityButton: is not set",
      "Scenes/Game.json: Canvas/Shop:UpgradeShipView._newShip: is not set",
      "Scenes/Game.json: Canvas/Shop:UpgradeShipView.capacity: must be a Filled image",
      "Scenes/Game.json: Canvas/Shop:UpgradeShipView.maxUpgrade: is 0",
      "Scenes/Game.json: Canvas/Arrows:EnemyArrow.arrowTemplate: is not a template whose root carries an Arrow",
      "Scenes/Game.json: Canvas/Dots:LevelBar.circleTemplate: is not a template with an Image",
      "Scenes/Game.json: Canvas/Dots:LevelBar.startMaxValue: is 0",
      "Scenes/Game.json: Canvas/Timer:ReviveTimer.initialTime: is 0",
      "Scenes/Game.json: Managers:CoinsTakeUIManager.coinTemplate: is not a template whose root carries a CoinMover",
      "Scenes/Game.json: Managers:CoinsTakeUIManager.toPoint: is not set",
      "Scenes/Game.json: Managers:CoinsManager._moneyText: is not set",
      "Scenes/Game.json: Managers:Menus::GUIManager.prebakeCashedListUI: knows no EndGameWinMenu",
      "Scenes/Game.json: Managers:Menus::GUIManager.prebakeCashedListUI: knows no GameplayMenu; the tap to start opens it",
      "Scenes/Game.json: Managers:Menus::GUIManager.prebakeCashedListUI: knows no ReviveMenu; the menu conveyor opens it",
      "Scenes/Game.json: PoolManager.pools: has no pool \"CoinsPool\"",
      "Layouts/Layout.json: Layout:UpgradeController._cargoContainer: is not set",
      "Layouts/Layout.json: Layout:UpgradeController._fuel: is not set",
      "Layouts/Data.json: LevelData.shipPrices: holds 1 prices but Layout/Ship (Layouts/Layout.json) has 3 ship models",
      "Layouts/Data.json: LevelData.multiplyPriceToCargoCapacitye: prices the boost at level 10 at 3000000100, beyond the largest price 2147483647",
  };
  for (const std::string& want : expected) EXPECT_THAT(lines, ::testing::Contains(HasSubstr(want))) << want;
  // The fuel boost at level 10 costs 50 + 250 = 300, far below the limit that the cargo price
  // breaks in the same file, so a line about it would be a false alarm.
  for (const std::string& line : lines)
    EXPECT_THAT(line, ::testing::Not(HasSubstr("multiplyPriceToFuelCapacity"))) << "50 + 25 x 10 fits";
  EXPECT_EQ(status, 1);
  // The lines come from one pass of the check and the printed text from a second one, so this ties
  // the printed report to the list.
  EXPECT_THAT(out, HasSubstr("Canvas/Shop:UpgradeShipView.maxUpgrade"));
}

}  // namespace

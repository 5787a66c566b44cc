// The ship's content check on a folder whose two layouts get its rules wrong: ship prices that do
// not match the models, a docking time and a port speed of zero or less, a steering step that fills
// the tank, and a tank of no size. Each problem names file, object and field; the run fails.
#include "content_fixture.h"

#include <gmock/gmock.h>

namespace {

TEST(ShipContentCheck, NamesFileObjectAndFieldOfEveryShipProblem) {
  const auto [lines, status, out] = apptest::CheckFixture("ship_broken");

  using ::testing::HasSubstr;
  const std::vector<std::string> expected = {
      // Two models and one price: right. Three models and one price: one short.
      "Layouts/Even.json: Even/Spare:ShipModelController.ships: 3 ship models need 2 ship prices (one for every model below the "
      "last), but Layouts/Data.json LevelData.shipPrices holds 1",
      "Layouts/Even.json: Even/Ship:PlayerMoveController._evacuationTime: is 0; it must be positive",
      "Layouts/Even.json: Even/Ship:Fuel._fuelForDriving: is -1",
      "Layouts/Odd.json: Odd/Ship:PlayerMoveController._evacuationTime: is -2; it must be positive",
      "Layouts/Odd.json: Odd/Ship:PlayerMoveController._portSpeed: is 0; it must be positive",
      "Layouts/Data.json: LevelData.baseFuelCapacity: is 0; the tank size must be positive",
  };
  for (const std::string& want : expected) EXPECT_THAT(lines, ::testing::Contains(HasSubstr(want))) << want;
  // And nothing else about the ship: the right layout and the right values raise nothing.
  for (const std::string& line : lines) {
    const bool ship = line.find("ShipModelController") != std::string::npos ||
                      line.find("PlayerMoveController") != std::string::npos || line.find(":Fuel.") != std::string::npos;
    bool known = false;
    for (const std::string& want : expected) known |= line.find(want) != std::string::npos;
    if (ship) {
      EXPECT_TRUE(known) << "unexpected: " << line;
    }
  }
  EXPECT_EQ(status, 1);
}

}  // namespace

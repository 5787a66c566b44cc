// The level layouts' content check on a folder whose game scene gets every rule wrong once: each
// problem is listed with the file, the object and the field, and the run fails.
#include "content_fixture.h"

#include <gmock/gmock.h>

namespace {

TEST(LevelContentCheck, NamesFileObjectAndFieldOfEveryLayoutProblem) {
  const auto [lines, status, out] = apptest::CheckFixture("levels_broken");

  using ::testing::HasSubstr;
  const std::vector<std::string> expected = {
      "Scenes/Game.json: LevelManager:LevelManager.levels: holds 1 layout templates; the game needs two",
      "Layouts/Data.json: LevelData.baseCargoCapacity: is 0",
      "Layouts/Data.json: LevelData.percentToLostCargoAfterAttack.maxPercentaAfterAttack: is 120; it must lie within 0-100",
      "Layouts/Broken.json: Broken:LevelController.gate: is not set",
      "Layouts/Broken.json: Broken:LevelController.triggerRelocation: must start disabled",
      "Layouts/Broken.json: Broken/Ship:CargoContainer._timeLoadCreation: is 0",
      "Layouts/Broken.json: Broken/Ship:CargoContainer._pointsForCargo: is not set",
      "Layouts/Broken.json: Broken: has 1 port; an order needs a departure and another port",
      "Layouts/Broken.json: Broken/Quay:Port.stoppingPlace: is not set",
      "Layouts/Broken.json: Broken/Quay:Port.CameraPoint: is not set",
      "Layouts/Broken.json: Broken/Quay:Port.nameKey: \"port.atlantis\" is in no English language file",
  };
  for (const std::string& want : expected) EXPECT_THAT(lines, ::testing::Contains(HasSubstr(want))) << want;
  EXPECT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(out, HasSubstr("Broken/Quay:Port.stoppingPlace"));
}

}  // namespace

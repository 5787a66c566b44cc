// The level layouts' content check on a folder whose game scene gets every rule wrong once: each
// problem is listed with the file, the object and the field, and the run fails.
#include "app/check_content.h"
#include "content_fixture.h"
#include "engine/core/application.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(LevelContentCheck, NamesFileObjectAndFieldOfEveryLayoutProblem) {
  engine::testing::ResetWorld();
  const fs::path content = apptest::ContentWithShippedLanguages(fs::path(HARBOR_TEST_FIXTURES) / "levels_broken", "levels-broken");
  engine::Application::SetContentDir(content);
  std::vector<std::string> lines;
  for (auto& p : CheckContent().problems) lines.push_back(p.ToString());
  std::ostringstream out, err;
  const int status = RunCheckContent(out, err);
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  fs::remove_all(content);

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
  for (const std::string& want : expected)
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr(want))) << want;
  EXPECT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(out.str(), HasSubstr("Broken/Quay:Port.stoppingPlace"));
}

}  // namespace

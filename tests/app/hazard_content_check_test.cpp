// The hazards' content check: a shark cell authored without spawn points, waypoints or a shark
// template, an open cell without a spawner and a cone too narrow to draw are each named by file and
// object; the shipped layouts have none of them.
#include "engine/core/application.h"
#include "engine/serialize/content_checks.h"
#include "support/world.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// Runs the hazards check over a content directory that each test picks and compares its errors as
// text. The content directory is set through a static call, so a test that points it elsewhere
// must put it back, which TearDown does.
class HazardContentCheckTest : public engine::testing::WorldTest {
 protected:
  void TearDown() override {
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    // Only the tests that write their own layout set dir_. It stays empty when the shipped content
    // is checked, so nothing is removed then.
    if (!dir_.empty()) fs::remove_all(dir_);
    WorldTest::TearDown();
  }
  // Returns the errors as one line each, in the form "file: object path.field: message". Content
  // is a parameter and not stored in dir_, because TearDown deletes whatever dir_ names.
  std::vector<std::string> Run(const fs::path& content) {
    engine::Application::SetContentDir(content);
    std::vector<engine::ContentError> errors;
    // The name has to match the registered check exactly, as an unmatched name leaves the list
    // empty.
    for (const auto& c : engine::ContentChecks::All())
      if (c.name == "hazards") c.check(errors);
    std::vector<std::string> out;
    for (auto& e : errors) out.push_back(e.ToString());
    return out;
  }
  fs::path dir_;
};

TEST_F(HazardContentCheckTest, NamesEveryCellThatWouldLeaveItsSharksIdle) {
  // The process id keeps test processes running at the same time out of each other's directory.
  dir_ = fs::temp_directory_path() / ("hazard-check-" + std::to_string(getpid()));
  fs::create_directories(dir_ / "Game");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Run reads it. Cell wants two sharks but has none of the three things they need, Empty
  // is opened without a spawner, and Cone gives 0.4 x 1 = 0.4 rays, under the half.
  std::ofstream(dir_ / "Game" / "Layout.json") << R"({"objects": [
    {"name": "Layout",
     "components": [{"type": "CataclysmSettings", "sharksCellIsOpen": true, "sharksCell": "#Layout/Empty"}],
     "children": [
      {"name": "Cell", "components": [{"type": "SharkSpawner", "targetSharkCount": 2}]},
      {"name": "Closed", "components": [{"type": "SharkSpawner", "targetSharkCount": 0}]},
      {"name": "Empty"},
      {"name": "Cone", "components": [{"type": "FieldOfView", "viewAngle": 0.4, "meshResolution": 1}]}]}]})";
  std::vector<std::string> lines = Run(dir_);
  std::string all;
  for (auto& l : lines) all += l + "\n";
  EXPECT_THAT(
      lines,
      Contains(
          "Game/Layout.json: objects/Layout/Cell/SharkSpawner.spawnPoints: no spawn points: the cell's sharks would stay idle"))
      << all;
  EXPECT_THAT(
      lines,
      Contains(
          "Game/Layout.json: objects/Layout/Cell/SharkSpawner.sharkWaypoints: no waypoints: the cell's sharks would stay idle"))
      << all;
  EXPECT_THAT(
      lines,
      Contains("Game/Layout.json: objects/Layout/Cell/SharkSpawner.sharkTemplate: no shark template: the cell makes no sharks"))
      << all;
  EXPECT_THAT(
      lines,
      Contains("Game/Layout.json: objects/Layout/CataclysmSettings.sharksCell: the shark cell is open but has no SharkSpawner"))
      << all;
  EXPECT_THAT(all,
              HasSubstr("objects/Layout/Cone/FieldOfView.meshResolution: viewAngle 0.4 x meshResolution 1 is below half a ray"));
  EXPECT_THAT(all, ::testing::Not(HasSubstr("Closed"))) << "a cell that makes no sharks needs nothing";
  // Three errors for Cell, one for the open cell and one for the cone. Contains ignores extra
  // lines, so this count is what catches a surplus error.
  EXPECT_EQ(lines.size(), 5u) << all;
}

// Values that pass the loader but hang a level or fill the memory, each named with its ceiling.
TEST_F(HazardContentCheckTest, ValuesPastTheirCeilingsAreNamedWithTheCeiling) {
  dir_ = fs::temp_directory_path() / ("hazard-ceiling-" + std::to_string(getpid()));
  fs::create_directories(dir_ / "Game");
  // Fine has an allowed viewAngle of 90, but 90 x 1e6 is 90 million against a ceiling of 2000: the
  // limit is on the product. 3e38 is still a finite float, just under the type's maximum.
  std::ofstream(dir_ / "Game" / "Layout.json") << R"({"objects": [
    {"name": "Layout", "components": [{"type": "WavesManager", "waveTargertCount": 1e9}],
     "children": [
      {"name": "Cell", "components": [{"type": "SharkSpawner", "targetSharkCount": 100000}]},
      {"name": "Wide", "components": [{"type": "FieldOfView", "viewAngle": 3e38}]},
      {"name": "Fine", "components": [{"type": "FieldOfView", "viewAngle": 90, "meshResolution": 1e6, "viewRadius": 1e30}]}]}]})";
  std::vector<std::string> lines = Run(dir_);
  std::string all;
  for (auto& l : lines) all += l + "\n";
  // Searched in the joined text, so neither the order of the errors nor further ones, such as
  // Cell's absent spawn points, matter here.
  for (const char* e :
       {"objects/Layout/Cell/SharkSpawner.targetSharkCount: is 100000; it must lie within 0-50",
        "objects/Layout/Wide/FieldOfView.viewAngle: is 3e+38; it must lie within 0-360",
        "objects/Layout/Fine/FieldOfView.meshResolution: is 1000000; viewAngle 90 x meshResolution must lie within 0-2000",
        "objects/Layout/Fine/FieldOfView.viewRadius: is 1e+30; it must lie within 0-1000",
        "objects/Layout/WavesManager.waveTargertCount: is 1000000000; it must lie within 0-20"})
    EXPECT_THAT(all, HasSubstr(e));
}

TEST_F(HazardContentCheckTest, ShippedContentHasNone) {
  std::vector<std::string> lines = Run(HARBOR_SOURCE_CONTENT);
  // The message is evaluated only on failure, when there is at least one line, so front() is never
  // called on an empty list.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace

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

// Each test points the process-wide content directory at a folder of its choice through Run and
// compares the check's errors as text.
class HazardContentCheckTest : public engine::testing::WorldTest {
 protected:
  // The content directory is static state that outlives the test, so it goes back to the source
  // content before the temporary folder is deleted. dir_ stays empty in a test that made no
  // folder, and then nothing is removed.
  void TearDown() override {
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    if (!dir_.empty()) fs::remove_all(dir_);
    WorldTest::TearDown();
  }
  // Runs just the check registered as "hazards"; with no check of that name the list would come
  // back empty, so the exact lines expected below also prove it is registered.
  std::vector<std::string> Run(const fs::path& content) {
    engine::Application::SetContentDir(content);
    std::vector<engine::ContentError> errors;
    for (const auto& c : engine::ContentChecks::All())
      if (c.name == "hazards") c.check(errors);
    std::vector<std::string> out;
    for (auto& e : errors) out.push_back(e.ToString());
    return out;
  }
  fs::path dir_;
};

TEST_F(HazardContentCheckTest, NamesEveryCellThatWouldLeaveItsSharksIdle) {
  dir_ = fs::temp_directory_path() / ("hazard-check-" + std::to_string(getpid()));
  fs::create_directories(dir_ / "Game");
  // Five errors are planted: Cell wants 2 sharks but lacks spawn points, waypoints and a template
  // (3), the open sharksCell points at Empty, which has no spawner (1), and Cone gives 0.4 x 1 =
  // 0.4 rays, under the half ray needed (1). Closed wants 0 sharks and must add none.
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
  EXPECT_THAT(lines, Contains("Game/Layout.json: objects/Layout/Cell/SharkSpawner.spawnPoints: no spawn points: the cell's sharks would stay idle")) << all;
  EXPECT_THAT(lines, Contains("Game/Layout.json: objects/Layout/Cell/SharkSpawner.sharkWaypoints: no waypoints: the cell's sharks would stay idle")) << all;
  EXPECT_THAT(lines, Contains("Game/Layout.json: objects/Layout/Cell/SharkSpawner.sharkTemplate: no shark template: the cell makes no sharks")) << all;
  EXPECT_THAT(lines, Contains("Game/Layout.json: objects/Layout/CataclysmSettings.sharksCell: the shark cell is open but has no SharkSpawner")) << all;
  EXPECT_THAT(all, HasSubstr("objects/Layout/Cone/FieldOfView.meshResolution: viewAngle 0.4 x meshResolution 1 is below half a ray"));
  EXPECT_THAT(all, ::testing::Not(HasSubstr("Closed"))) << "a cell that makes no sharks needs nothing";
  // The exact count catches a surplus error that the Contains checks would let through.
  EXPECT_EQ(lines.size(), 5u) << all;
}

TEST_F(HazardContentCheckTest, ShippedContentHasNone) {
  std::vector<std::string> lines = Run(HARBOR_SOURCE_CONTENT);
  // The message is evaluated only on failure, when lines has a first element, so front() is never
  // called on an empty vector.
  EXPECT_TRUE(lines.empty()) << lines.front();
}

}  // namespace

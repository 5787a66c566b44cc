// The end of a run: the scene's destroy hooks run and the store is closed, so what the game keeps on
// the way out is on disk when the process ends (a window closed with Escape or its button ends so).
#include "app/headless_runner.h"
#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Keeps a value on the way out, as a coin balance or a level would.
class KeepsOnDestroy : public engine::Component {
 public:
  void OnDestroy() override { engine::Prefs::SetInt("KeptOnTheWayOut", 42); }
};
ENGINE_REGISTER_COMPONENT(KeepsOnDestroy);

TEST(RunEnd, TheSceneIsTornDownAndTheStoreClosedWithItsValuesOnDisk) {
  const fs::path dir = fs::temp_directory_path() / ("harbor-run-end-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "content/Scenes");
  std::ofstream(dir / "content/scenes.json") << R"({"scenes": ["Scenes/Keep.json"]})";
  std::ofstream(dir / "content/Scenes/Keep.json")
      << R"({"objects": [{"name": "Keeper", "components": [{"type": "KeepsOnDestroy"}]}]})";

  AppOptions options;
  options.headless = true;
  options.contentDir = dir / "content";
  options.dataDir = dir / "data";
  options.seconds = 0.1;
  RunPlan plan;
  std::ostringstream out, err;
  ASSERT_EQ(MakeRunPlan(options, plan, err), 0);
  ASSERT_EQ(RunHeadless(std::move(plan), out, err), 0) << err.str();
  EXPECT_EQ(engine::Scene::Active().ObjectCount(), 0u);
  EXPECT_FALSE(engine::Prefs::IsOpen());

  ASSERT_TRUE(engine::Prefs::Open(dir / "data"));
  EXPECT_EQ(engine::Prefs::GetInt("KeptOnTheWayOut"), 42);
  engine::Prefs::Close();
  fs::remove_all(dir);
}

}  // namespace

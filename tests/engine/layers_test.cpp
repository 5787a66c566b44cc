// The include order between layers: the checker over a small tree with known backward includes, and
// the real tree against the order the design page gives.
#include "support/layer_check.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kFakeTree = fs::path(HARBOR_TEST_FIXTURES) / "layers";
const fs::path kSourceTree = fs::path(HARBOR_TEST_FIXTURES).parent_path().parent_path();

std::vector<std::string> Described(const std::vector<layer_check::Violation>& vs) {
  std::vector<std::string> out;
  for (const auto& v : vs) out.push_back(v.Describe());
  return out;
}

TEST(LayerCheck, FileBelongsToTheLongestMatchingPrefix) {
  const std::vector<std::string> order = {"engine/core", "engine/ui", "game/core", "game", "app"};
  struct Case {
    const char* path;
    int layer;
  };
  for (const Case& c : {Case{"engine/core/rect.h", 0}, Case{"engine/ui/canvas.cpp", 1}, Case{"game/core/singleton.h", 2},
                        Case{"game/menus/gui_manager.h", 3}, Case{"game/game_library.cpp", 3}, Case{"app/main.cpp", 4},
                        Case{"engine/corefake/x.h", -1}, Case{"gamey/x.h", -1}, Case{"glm/glm.hpp", -1},
                        Case{"engine/render/screen.h", -1}})
    EXPECT_EQ(layer_check::LayerOf(order, c.path), c.layer) << c.path;
}

TEST(LayerCheck, ReportsEveryBackwardIncludeOfAFakeTreeAndNothingElse) {
  const auto order = layer_check::ReadOrder(kFakeTree / "docs/design.md");
  ASSERT_EQ(order, (std::vector<std::string>{"engine/low", "engine/high", "game/core", "game", "app"}));
  // Same-layer, downward, system and unknown includes pass; upward ones are named with their line.
  EXPECT_EQ(Described(layer_check::Check(kFakeTree, order)),
            (std::vector<std::string>{
                "engine/low/backward.cpp:4: includes \"engine/high/widget.h\" (engine/high) from engine/low, which is below it",
                "engine/low/backward.cpp:5: includes \"game/ships/boat.h\" (game) from engine/low, which is below it",
                "game/core/base.h:3: includes \"game/ships/boat.h\" (game) from game/core, which is below it",
                "game/ships/boat.h:4: includes \"app/main_window.h\" (app) from game, which is below it",
            }));
}

TEST(LayerCheck, SourceTreeFollowsTheDesignPagesOrder) {
  const auto order = layer_check::ReadOrder(kSourceTree / "docs/design.md");
  // The page must name the engine's base, the game and the app, or the check would pass on nothing.
  for (const char* layer : {"engine/core", "engine/serialize", "engine/render", "engine/ui", "game/core", "game", "app"})
    EXPECT_NE(std::find(order.begin(), order.end(), layer), order.end()) << layer << " is missing from the layers block";
  // Every engine module folder has its place in the order.
  for (const auto& e : fs::directory_iterator(kSourceTree / "engine")) {
    if (!e.is_directory()) continue;
    const std::string module = "engine/" + e.path().filename().string();
    EXPECT_GE(layer_check::LayerOf(order, module + "/x.h"), 0) << module << " has no place in the layers block of docs/design.md";
  }
  const auto violations = layer_check::Check(kSourceTree, order);
  EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(Described(violations));
}

}  // namespace

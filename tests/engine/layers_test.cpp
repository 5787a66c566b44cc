// The include order between layers and the files that include each other: the checker over a small
// tree with known faults, and the real tree against the order the design page gives.
#include "support/layer_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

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
  for (const Case& c :
       {Case{"engine/core/rect.h", 0}, Case{"engine/ui/canvas.cpp", 1}, Case{"game/core/singleton.h", 2},
        Case{"game/menus/gui_manager.h", 3}, Case{"game/game_library.cpp", 3}, Case{"app/main.cpp", 4},
        Case{"engine/corefake/x.h", -1}, Case{"gamey/x.h", -1}, Case{"glm/glm.hpp", -1}, Case{"engine/render/screen.h", -1}})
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

TEST(LayerCheck, ReportsEveryPairOfFilesOfAFakeTreeThatIncludeEachOther) {
  const auto order = layer_check::ReadOrder(kFakeTree / "docs/design.md");
  // boat.h and base.h (and main_window.h) include each other directly; mast.cpp and sail.h make a
  // pair of mast and sail. vec.h includes other.h one way only, as backward.cpp does vec.h.
  EXPECT_EQ(layer_check::MutualIncludes(kFakeTree, order),
            (std::vector<std::string>{"app/main_window <-> game/ships/boat", "game/core/base <-> game/ships/boat",
                                      "game/ships/mast <-> game/ships/sail"}));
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
  // So does every game and sample folder: a game folder left out would fall to the catch-all "game"
  // line and could include any other; a sample folder would be in no layer at all.
  for (const char* top : {"game", "samples"})
    for (const auto& e : fs::directory_iterator(kSourceTree / top)) {
      if (!e.is_directory()) continue;
      const std::string folder = std::string(top) + "/" + e.path().filename().string();
      EXPECT_NE(std::find(order.begin(), order.end(), folder), order.end())
          << folder << " has no line of its own in the layers block";
    }
  const auto violations = layer_check::Check(kSourceTree, order);
  EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(Described(violations));
}

// The engine's pairs that predate this check: a scene and its objects, a world and its parts know each
// other by design there. The list may only shrink: a new pair fails, and so does a listed pair that
// is gone (take it off the list).
const std::set<std::string> kEngineKnownPairs = {
    "engine/core/component <-> engine/core/type_registry",
    "engine/core/game_object <-> engine/core/scene",
    "engine/core/game_object <-> engine/core/transform",
    "engine/nav/nav_agent <-> engine/nav/nav_world",
    "engine/nav/nav_obstacle <-> engine/nav/nav_world",
    "engine/nav/nav_surface <-> engine/nav/nav_world",
    "engine/nav/nav_world <-> engine/nav/nav_world_impl",
    "engine/physics/joint <-> engine/physics/physics_world_impl",
    "engine/physics/physics_settings <-> engine/physics/physics_world",
    "engine/physics/physics_world <-> engine/physics/physics_world_impl",
    "engine/physics/physics_world_impl <-> engine/physics/rigidbody",
    "engine/render/camera <-> engine/render/graphics",
    "engine/render/camera <-> engine/render/render_system",
    "engine/render/graphics <-> engine/render/render_system",
    "engine/render/graphics <-> engine/render/render_texture",
    "engine/render/graphics <-> engine/render/texture",
    "engine/render/light <-> engine/render/render_system",
    "engine/render/mesh <-> engine/render/mesh_builder",
    "engine/render/render_system <-> engine/render/renderer",
    "engine/render/render_texture <-> engine/render/texture",
    "engine/rx/disposable <-> engine/rx/object_bindings",
    "engine/serialize/asset <-> engine/serialize/json_visitors",
    "engine/serialize/asset <-> engine/serialize/scene_file",
    "engine/ui/canvas <-> engine/ui/ui_system",
};

TEST(LayerCheck, NoTwoFilesOfTheTreeIncludeEachOther) {
  const auto order = layer_check::ReadOrder(kSourceTree / "docs/design.md");
  std::vector<std::string> fresh, gone;
  const auto pairs = layer_check::MutualIncludes(kSourceTree, order);
  for (const std::string& p : pairs)
    if (!kEngineKnownPairs.count(p)) fresh.push_back(p);
  for (const std::string& p : kEngineKnownPairs)
    if (std::find(pairs.begin(), pairs.end(), p) == pairs.end()) gone.push_back(p);
  EXPECT_TRUE(fresh.empty()) << "files that include each other: " << ::testing::PrintToString(fresh);
  EXPECT_TRUE(gone.empty()) << "no longer a pair, take off kEngineKnownPairs: " << ::testing::PrintToString(gone);
}

}  // namespace

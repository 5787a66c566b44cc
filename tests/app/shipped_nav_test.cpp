// The layouts' navigation meshes ship baked in content/Nav: a start of each layout reads its mesh
// from there, the mesh is the one a fresh bake of that layout gives (tile for tile), and no file in
// the folder is left over from a layout that has changed since.
// After changing a layout or the bake, write the files again (stale ones are deleted) with
//   HARBOR_WRITE_NAV=1 build/release/app_tests --gtest_filter='ShippedNav*'
#include "app/app_options.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_world.h"
#include "engine/prefs/prefs.h"
#include "game/levels/level_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::NavMeshBuilder;

// The Game scene started on stored level `level` to its first frame; its sea's mesh as bytes ("" when none).
std::string SeaMeshOfLevel(int32_t level, const fs::path& data, fs::path* contentDir) {
  fs::remove_all(data);
  const std::string dir = data.string();
  const char* argv[] = {"harbor-run", "--headless", "--seconds", "1", "--data-dir", dir.c_str()};
  std::ostringstream out, err;
  ParsedOptions parsed = ParseAppOptions(6, argv, fs::path(), out, err);
  EXPECT_FALSE(parsed.exitNow) << err.str();
  *contentDir = parsed.options.contentDir;
  RunPlan plan;
  EXPECT_EQ(MakeRunPlan(parsed.options, plan, err), 0) << err.str();
  plan.scenario.emplace();
  plan.scenario->prefs.push_back({LevelManager::kCurrentLevelKey, engine::PrefKind::Int, level});
  NavMeshBuilder::ForgetRemembered();
  auto runner = std::make_unique<HeadlessRunner>(std::move(plan));
  if (runner->Start(err) != 0) {
    ADD_FAILURE() << err.str();
    return "";
  }
  runner->Frame();
  const engine::NavWorld* nav = engine::Scene::Active().FindSystem<engine::NavWorld>();
  const engine::NavMesh* mesh = nav ? nav->Mesh() : nullptr;
  std::string bytes = mesh ? mesh->Bytes() : "";
  runner.reset();
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  return bytes;
}

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedNav, EachLayoutReadsItsBakedMeshWhichIsTheFreshBakeAndNoFileIsStale) {
  engine::Log::SetConsoleEnabled(false);
  const bool write = std::getenv("HARBOR_WRITE_NAV") != nullptr;
  const fs::path data = fs::temp_directory_path() / ("harbor-shipped-nav-" + std::to_string(getpid()));
  fs::path content;
  std::set<std::string> meshes;
  for (int32_t level : {0, 1}) {
    SCOPED_TRACE("level " + std::to_string(level));
    NavMeshBuilder::SetBakedUse(NavMeshBuilder::BakedUse::Ignore);
    const std::string fresh = SeaMeshOfLevel(level, data, &content);
    if (write) fs::create_directories(content / "Nav");
    NavMeshBuilder::SetBakedUse(write ? NavMeshBuilder::BakedUse::ReadAndWriteMissing : NavMeshBuilder::BakedUse::Read);
    const int reads = NavMeshBuilder::BakedReads(), writes = NavMeshBuilder::BakedWrites();
    const std::string shipped = SeaMeshOfLevel(level, data, &content);
    if (!write || NavMeshBuilder::BakedWrites() == writes) {
      EXPECT_EQ(NavMeshBuilder::BakedReads(), reads + 1) << "no file in " << (content / "Nav") << " is this layout's bake";
    }
    ASSERT_FALSE(fresh.empty());
    EXPECT_TRUE(shipped == fresh) << "the shipped mesh differs from a fresh bake";
    meshes.insert(fresh);
  }
  NavMeshBuilder::SetBakedUse(NavMeshBuilder::BakedUse::Read);
  NavMeshBuilder::ForgetRemembered();
  for (const auto& entry : fs::directory_iterator(content / "Nav")) {
    if (meshes.count(FileBytes(entry.path()))) continue;
    if (write) {
      fs::remove(entry.path());
      continue;
    }
    ADD_FAILURE() << entry.path() << " is no layout's bake (left over from an older layout?)";
  }
  fs::remove_all(data);
}

}  // namespace

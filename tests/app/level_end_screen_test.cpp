// The start screen after a level end, played by the real executable: it celebrates the level just
// ended (its number, the coins it earned, the ship bought to end it) with the HUD hidden behind its
// veil, the next tap starts the next level, and a reload without a level end shows the plain title.
#include "game_run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gamerun::Snapshot;
using nlohmann::json;

const std::string kMenu = "Dialogs/StartGameMenu";
const std::string kParty = kMenu + "/Celebration";

class LevelEndScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / fmt::format("harbor-level-end-{}", getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::map<std::string, Snapshot> Play(json scenario) {
    const json watched = {kMenu, kMenu + "/*", kParty + "/*", kParty + "/*/*", "Canvas/Joystick", "Canvas/MissionLabel"};
    return gamerun::Play(std::move(scenario), watched, dir_, ++runs_);
  }
  static std::string Text(const Snapshot& s, const std::string& path) { return s.Fields(path, "TextLabel")["text"]; }
  static float Alpha(const Snapshot& s, const std::string& path) {
    const json group = s.Fields(path, "CanvasGroup");
    return group.is_null() ? 1.f : group["alpha"].get<float>();
  }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(LevelEndScreen, CelebratesTheLevelItsCoinsAndTheNewShipThenTheNextTapPlays) {
  auto shots = Play({{"seed", 2},
                     {"until", 2.0},
                     {"prefs", {{"CoinsCount", 400}}},
                     {"steps",
                      {{{"at", 0.3}, {"call", "MoreMonyDebug.OnClick"}},  // 500 coins come in while the level is played
                       {{"at", 0.5}, {"call", "UpgradeShipView.ShowUpgradeShipMenu"}},
                       {{"at", 0.7}, {"tap", "Canvas/ShopPanel/Pages/Ship/NextShip/Buy"}},  // the next ship ends the level
                       {{"at", 1.2}, {"dump", "after"}},
                       {{"at", 1.5}, {"tap", kMenu + "/TapToStart"}}}}});
  ASSERT_TRUE(shots.count("after"));
  const Snapshot& after = shots["after"];
  EXPECT_EQ(after.j["prefs"]["CurrentLevel"], 1) << "the level flow is the stock one";
  ASSERT_TRUE(after.Active(kParty));
  EXPECT_FALSE(after.Active(kMenu + "/Title")) << "the celebration takes the title's place";
  EXPECT_EQ(Text(after, kParty + "/Complete"), "<b>Level 1 complete!</b>");
  EXPECT_EQ(Text(after, kParty + "/Coins/Count"), "<b>+500</b>");
  ASSERT_TRUE(after.Active(kParty + "/Ship"));
  EXPECT_EQ(Text(after, kParty + "/Ship/Name"), "<b>New ship: Trawler</b>");
  EXPECT_EQ(Alpha(after, "Canvas/Joystick"), 0.f) << "the stick hides behind the veil";
  EXPECT_EQ(Alpha(after, "Canvas/MissionLabel"), 0.f);
  const Snapshot& played = shots["final"];
  EXPECT_FALSE(played.Active(kMenu)) << "the next tap starts the level";
  EXPECT_EQ(Alpha(played, "Canvas/Joystick"), 1.f);
}

TEST_F(LevelEndScreen, AReloadWithoutALevelEndShowsTheTitle) {
  auto shots = Play(
      {{"seed", 2},
       {"until", 1.5},
       {"steps", {{{"at", 0.3}, {"call", "MoreMonyDebug.OnClick"}}, {{"at", 0.6}, {"call", "ResetButton.OnClick"}}}}});
  const Snapshot& s = shots["final"];
  EXPECT_EQ(s.j["prefs"].value("CurrentLevel", 0), 0) << "no level ended";
  ASSERT_TRUE(s.Active(kMenu));
  EXPECT_TRUE(s.Active(kMenu + "/Title"));
  EXPECT_FALSE(s.Active(kParty));
}

}  // namespace

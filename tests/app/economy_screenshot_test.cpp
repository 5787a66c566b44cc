// Pixels of the game's own screens, rendered by the real executable (offscreen GL ES at 540 x 960)
// after a scenario: the start screen, the HUD while sailing, and the shop panel in and out of reach.
// Where no GL ES context can exist, set HARBOR_NO_GL=1 and these tests skip.
#include "engine/render/image.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBinary = fs::path(HARBOR_BINARY_DIR) / "harbor-run";

struct Rgb {
  int r, g, b;
};
// The panel is white at 86 % over the sea, the colours as they come out of the renderer.
constexpr Rgb kOrange{0xFF, 0x8A, 0x3D}, kCoin{0xFF, 0xD2, 0x3F}, kGrey{0xA7, 0xB0, 0xBA}, kPanel{0xDF, 0xEA, 0xF0};

class EconomyScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
    ASSERT_TRUE(fs::exists(kBinary));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-shots-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);  // a failure leaves its picture to look at
  }

  // Plays the scenario in a window (offscreen without a display) and reads its last frame.
  engine::Image Shoot(json scenario) {
    const fs::path file = dir_ / "run.json", shot = dir_ / "shot.png";
    std::ofstream(file) << scenario.dump();
    const std::string cmd = fmt::format("'{}' --scenario '{}' --screenshot '{}' --data-dir '{}' >'{}' 2>&1", kBinary.string(),
                                        file.string(), shot.string(), (dir_ / "data").string(), (dir_ / "out.txt").string());
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << std::ifstream(dir_ / "out.txt").rdbuf();
    std::string error;
    engine::Image img = engine::Image::Load(shot, error);
    EXPECT_TRUE(error.empty()) << error;
    return img;
  }

  // The share of the pixels of a box (reference pixels, bottom-left origin) near a colour.
  static double Share(const engine::Image& img, int x0, int y0, int w, int h, Rgb c, int tol = 28) {
    int near = 0, all = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x, ++all) {
        engine::Color p = img.Pixel(x, y);
        near += std::abs(int(std::lround(p.r * 255)) - c.r) <= tol && std::abs(int(std::lround(p.g * 255)) - c.g) <= tol &&
                std::abs(int(std::lround(p.b * 255)) - c.b) <= tol;
      }
    return all ? double(near) / all : 0;
  }

  fs::path dir_;
};

TEST_F(EconomyScreenshot, StartScreenShowsTheTapHintOverADimmedSea) {
  engine::Image img = Shoot({{"seed", 1}, {"until", 1.0}});
  ASSERT_EQ(img.width, 540);
  // The orange "tap to start" button (420 x 96 around y = 230), below its top light band.
  EXPECT_GT(Share(img, 90, 196, 360, 20, kOrange), 0.6);
  // The HUD waits: no coin counter in the top-right corner yet.
  EXPECT_LT(Share(img, 404, 912, 28, 28, kCoin), 0.05);
}

TEST_F(EconomyScreenshot, HudWhileSailingShowsTheCoinCounterAndNoStartScreen) {
  engine::Image img = Shoot(
      {{"seed", 1},
       {"until", 2.5},
       {"prefs", {{"CoinsCount", 120}}},
       {"steps", {{{"at", 0.3}, {"tap", "Dialogs/StartGameMenu/TapToStart"}}, {{"at", 0.6}, {"stick", {0.2, 1}}}}}});
  ASSERT_EQ(img.width, 540);
  EXPECT_GT(Share(img, 406, 914, 24, 24, kCoin), 0.5) << "the coin icon of the counter";
  EXPECT_LT(Share(img, 90, 196, 360, 20, kOrange), 0.2) << "the start screen is gone";
}

TEST_F(EconomyScreenshot, ShopButtonsWearTheGreyFaceOnlyWhenOutOfReach) {
  for (int coins : {10000, 0}) {
    SCOPED_TRACE(coins);
    engine::Image img = Shoot({{"seed", 1},
                               {"until", 1.2},
                               {"prefs", {{"CoinsCount", coins}}},
                               {"steps",
                                {{{"at", 0.3}, {"tap", "Dialogs/StartGameMenu/TapToStart"}},
                                 {{"at", 0.6}, {"call", "UpgradeShipView.ShowUpgradeShipMenu"}}}}});
    ASSERT_EQ(img.width, 540);
    // The light sheet's margin, left of its rows (x 11-18) from above its foot to its header.
    EXPECT_GT(Share(img, 11, 100, 7, 240, kPanel, 24), 0.8) << "the light sheet";
    // The hold's buy button, right of its row (x 366-512, around y 335), below its light band.
    const Rgb face = coins > 0 ? kOrange : kGrey;
    EXPECT_GT(Share(img, 400, 314, 90, 10, face), 0.5);
  }
}

}  // namespace

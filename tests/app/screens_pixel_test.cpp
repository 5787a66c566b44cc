// Pixels of the screens a player reads at a glance, rendered by the real executable (offscreen GL ES)
// after a scenario: the HUD keeps to a band at the top at 9:16 and at a tall phone's 20:9, the start
// screen numbers the level to play, and no label of a button comes near its edges in any language.
// Where no GL ES context can exist, set HARBOR_NO_GL=1 and these tests skip.
#include "app/app_options.h"
#include "engine/render/image.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBinary = fs::path(HARBOR_BINARY_DIR) / "harbor-run";
const json kDefaultLook = {{"at", 0}, {"call", "MatEditor::MatEditorExtenshion_LevelPatternSelector.UseDefaultPattern"}};
const json kTapToStart = {{"at", 0.3}, {"tap", "Dialogs/StartGameMenu/TapToStart"}};

struct Rgb {
  int r, g, b;
};
// The HUD's own colours as the renderer gives them: the coin counter's coin, the mission label's grey.
constexpr Rgb kCoin{0xFF, 0xD2, 0x3F}, kMissionGrey{0x8A, 0x94, 0xA0}, kInk{0x1B, 0x2B, 0x3A}, kOrange{0xFF, 0x8A, 0x3D};

bool Near(const engine::Image& img, int x, int y, Rgb c, int tol) {
  engine::Color p = img.Pixel(x, y);
  return std::abs(int(std::lround(p.r * 255)) - c.r) <= tol && std::abs(int(std::lround(p.g * 255)) - c.g) <= tol &&
         std::abs(int(std::lround(p.b * 255)) - c.b) <= tol;
}
// The labels' white; the shipyard's sheet around the buttons is a shade off it (#F4F8FB).
bool White(const engine::Image& img, int x, int y) {
  engine::Color p = img.Pixel(x, y);
  return p.r > 0.98f && p.g > 0.98f && p.b > 0.98f;
}

class ScreensPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
    ASSERT_TRUE(fs::exists(kBinary));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-screens-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);  // a failure leaves its pictures to look at
  }

  // Plays the scenario in a window with these extra options and reads its last frame. Safe to call
  // from several threads at once: each call has its own files.
  engine::Image Shoot(const std::string& name, json scenario, const std::string& options = "") {
    const fs::path file = dir_ / (name + ".json"), shot = dir_ / (name + ".png"), log = dir_ / (name + ".txt");
    std::ofstream(file) << scenario.dump();
    const std::string cmd = fmt::format("'{}' --scenario '{}' --fast {} --screenshot '{}' --data-dir '{}' >'{}' 2>&1", kBinary.string(),
                                        file.string(), options, shot.string(), (dir_ / (name + "-data")).string(), log.string());
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << name << ": " << std::ifstream(log).rdbuf();
    std::string error;
    engine::Image img = engine::Image::Load(shot, error);
    EXPECT_TRUE(error.empty()) << name << ": " << error;
    return img;
  }

  fs::path dir_;
};

// The lowest row, counted from the top, in the upper `reach` of the picture that holds at least
// `run` pixels of the colour.
int LowestRowWith(const engine::Image& img, Rgb c, double reach, int run = 4) {
  int lowest = -1;
  for (int top = 0; top < int(img.height * reach); ++top) {
    int count = 0;
    for (int x = 0; x < img.width; ++x) count += Near(img, x, img.height - 1 - top, c, 14);
    if (count >= run) lowest = top;
  }
  return lowest;
}

TEST_F(ScreensPixels, TheHudKeepsToTheTopTwelfthAtNineBySixteenAndAtATallPhone) {
  const json sailing = {{"seed", 5}, {"until", 2.0}, {"steps", {kDefaultLook, kTapToStart, {{"at", 0.6}, {"stick", {0, 1}}}}}};
  for (const char* size : {"540x960", "1080x2400"}) {
    SCOPED_TRACE(size);
    engine::Image img = Shoot(fmt::format("hud-{}", size), sailing, fmt::format("--size {}", size));
    ASSERT_GT(img.height, 0);
    const int band = img.height * 12 / 100;
    // The coin counter and the mission label are there, each within the band, and nothing of
    // either shows below it down to a third of the screen.
    const int coin = LowestRowWith(img, kCoin, 0.33), label = LowestRowWith(img, kMissionGrey, 0.33, 40);
    EXPECT_GT(coin, 0) << "the coin counter";
    EXPECT_GT(label, 0) << "the mission label";
    EXPECT_LT(coin, band);
    EXPECT_LT(label, band);
  }
}

TEST_F(ScreensPixels, TheStartScreenNumbersTheLevelToPlay) {
  // Stored level 2: the third dot is the current one (at 540 x 960 the dots sit 520 px from the top,
  // 100 px apart from x = 70).
  engine::Image img = Shoot("start", {{"seed", 5}, {"until", 1.0}, {"prefs", {{"CurrentLevel", 2}}}, {"steps", {kDefaultLook}}});
  ASSERT_EQ(img.width, 540);
  auto count = [&img](int cx, Rgb c, int radius) {
    int n = 0;
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x) n += x * x + y * y <= radius * radius && Near(img, cx + x, img.height - 1 - 520 + y, c, 40);
    return n;
  };
  EXPECT_GT(count(270, kInk, 16), 20) << "the current dot carries its number";
  EXPECT_GT(count(270, kOrange, 38), 100) << "in an orange ring that sets it apart";
  EXPECT_LT(count(170, kInk, 16), 5) << "a level played shows no number";
  EXPECT_GT(count(370, kInk, 16), 20) << "a later level shows its number";
}

// A button's rect in pixels at 540 x 960, from the top-left corner.
struct Box {
  const char* name;
  int x0, y0, x1, y1;
};

// White text pixels in the strip from 3 to 9 pixels inside the box's left and right edges (the
// sprite's own transparent rim lies outside it), over the middle rows; and whether any white shows
// at all, so that a label that is not drawn cannot pass.
std::pair<int, int> TextAtTheEdges(const engine::Image& img, const Box& b) {
  int atEdges = 0, inside = 0;
  const int h = b.y1 - b.y0;
  for (int top = b.y0 + h / 5; top < b.y1 - h / 5; ++top) {
    const int y = img.height - 1 - top;
    for (int x = b.x0; x < b.x1; ++x) {
      if (!White(img, x, y)) continue;
      const int fromEdge = std::min(x - b.x0, b.x1 - 1 - x);
      if (fromEdge >= 3 && fromEdge < 9) ++atEdges;
      if (fromEdge >= 9) ++inside;
    }
  }
  return {atEdges, inside};
}

TEST_F(ScreensPixels, NoButtonsTextComesNearItsEdgesInAnyLanguage) {
  const std::vector<std::string> codes = LanguageCodes(HARBOR_SOURCE_CONTENT);
  ASSERT_GE(codes.size(), 8u);
  const json start = {{"seed", 5}, {"until", 1.0}, {"steps", {kDefaultLook}}};
  const json shop = {{"seed", 5},
                     {"until", 1.2},
                     {"prefs", {{"CoinsCount", 10000}}},
                     {"steps", {kDefaultLook, kTapToStart, {{"at", 0.6}, {"call", "UpgradeShipView.ShowUpgradeShipMenu"}}}}};
  const std::vector<Box> startButtons = {{"Tap to start", 60, 682, 480, 778}};
  const std::vector<Box> shopButtons = {{"Ship tab", 228, 522, 368, 570},  {"Extras tab", 380, 522, 520, 570},
                                        {"Hold price", 366, 594, 512, 656}, {"Tank price", 366, 686, 512, 748},
                                        {"Ship price", 366, 778, 512, 840}, {"Leave port", 110, 864, 430, 940}};
  std::vector<std::future<std::pair<engine::Image, engine::Image>>> shots;
  for (const std::string& code : codes)
    shots.push_back(std::async(std::launch::async, [this, code, start, shop] {
      return std::pair{Shoot("start-" + code, start, "--language " + code), Shoot("shop-" + code, shop, "--language " + code)};
    }));
  for (size_t i = 0; i < codes.size(); ++i) {
    SCOPED_TRACE(codes[i]);
    auto [startShot, shopShot] = shots[i].get();
    ASSERT_EQ(startShot.width, 540);
    ASSERT_EQ(shopShot.width, 540);
    for (auto [img, boxes] : {std::pair{&startShot, &startButtons}, {&shopShot, &shopButtons}})
      for (const Box& b : *boxes) {
        auto [atEdges, inside] = TextAtTheEdges(*img, b);
        EXPECT_GT(inside, 30) << b.name << ": its text is drawn";
        EXPECT_EQ(atEdges, 0) << b.name << ": its text keeps 9 px from the button's sides";
      }
  }
}

}  // namespace

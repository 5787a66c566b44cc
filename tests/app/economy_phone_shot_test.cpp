// The game's start screen and HUD on a tall phone, 1080 x 2400 pixels: the canvas scales the 540-unit
// reference width to the screen, so the top of the HUD stays at the top, the stick's area at the
// bottom, and nothing lands off screen. Rendered in process with the offscreen GL ES context.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_manager.h"
#include "game/menus/tap_to_start_button.h"
#include "support/offscreen.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;
using engine::Rect;
using engine::testing::CountNear;

class PhoneShot : public engine::testing::OffscreenTest {
 protected:
  PhoneShot() : OffscreenTest(1080, 2400) {}
  void SetUp() override {
    OffscreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
    engine::Prefs::SetInt("CoinsCount", 4321);
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(engine::SceneManager::ReadSceneList(errors));
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Game.json", errors)) << errors.size();
  }
  void TearDown() override {
    OffscreenTest::TearDown();
    engine::Prefs::Close();
  }
};

const Color kOrange(1.f, 0x8A / 255.f, 0x3D / 255.f), kCoin(1.f, 0xD2 / 255.f, 0x3F / 255.f);

TEST_F(PhoneShot, StartScreenAndHudKeepTheirPlacesOnATallPhone) {
  engine::testing::RunFrames(20);
  engine::Image start = Render();
  ASSERT_EQ(start.width, 1080);
  // The tap hint, 230 units up (460 px) and 420 units wide (840 px), below its light band; its left
  // part, clear of the stick's orange knob under it.
  const Rect hint{150, 400, 200, 30};
  EXPECT_GT(CountNear(start, hint, kOrange, 0.12f), 200 * 30 * 6 / 10);

  TapToStartButton* tap = engine::Scene::Active().FindFirst<TapToStartButton>();
  ASSERT_NE(tap, nullptr);
  tap->OnClick();
  engine::testing::RunFrames(20);
  engine::Image hud = Render();
  // The coin counter's icon in the top-right corner: its pill ends 14 units from the right edge and
  // is 152 wide, the icon's middle 32 units into it and 44 down: (812, 2312) in pixels.
  EXPECT_GT(CountNear(hud, Rect{796, 2296, 32, 32}, kCoin, 0.12f), 32 * 32 * 4 / 10);
  EXPECT_LT(CountNear(hud, hint, kOrange, 0.12f), 200 * 30 / 10) << "the start screen is gone";
}

}  // namespace

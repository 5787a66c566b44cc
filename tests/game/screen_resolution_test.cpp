// The screen resolution governor with a controlled clock (fixed frame times) and a stand-in for the
// Android bridge: old devices and a stored "LowRes" switch at once, slow first seconds switch and are
// remembered, fast ones change nothing, and the decision is made once per process.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/screen.h"
#include "game/utilities/screen_resolution.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using engine::Prefs;
using engine::Screen;

class ScreenResolutionTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    ScreenResolution::ResetProcessState();
    Screen::ResetResolution();
    engine::Screen::SetSize(engine::Vec2(1080, 2340), 400);
    wasHeadless = engine::Application::Headless();
    engine::Application::SetHeadless(false);  // a phone: frame times are the device's
  }
  void TearDown() override {
    engine::Application::SetHeadless(wasHeadless);
    ScreenResolution::SetSdkIntBridge({});
    ScreenResolution::ResetProcessState();
    Screen::ResetResolution();
    Prefs::Close();
    WorldTest::TearDown();
  }
  void Android(int sdk) {
    ScreenResolution::SetSdkIntBridge([sdk] { return std::optional<int>(sdk); });
  }
  // A governor in a fresh scene object, as every level's scene brings one; its first frame runs.
  ScreenResolution& StartScene(float dt) {
    if (governor) scene().DestroyImmediate(&governor->gameObject());
    governor = &scene().CreateGameObject("ScreenResolution").AddComponent<ScreenResolution>();
    engine::testing::RunFrames(1, dt);
    return *governor;
  }
  bool Lowered() const { return Screen::Width() == 591 && Screen::Height() == 1280; }
  bool Untouched() const { return Screen::Width() == 1080 && Screen::Height() == 2340; }

  ScreenResolution* governor = nullptr;
  bool wasHeadless = true;
};

TEST_F(ScreenResolutionTest, SetResolutionKeepsTheAspectAndNeverDrawsMorePixels) {
  struct Case {
    int w, h;
    int wantW, wantH;
  };
  const Case cases[] = {
      {1080, 2340, 591, 1280},                                                    // ceil(590.77)
      {1440, 3200, 576, 1280},  {1080, 1920, 720, 1280}, {720, 1280, 720, 1280},  // already there
      {540, 960, 540, 960},                                                       // smaller: left alone
      {2340, 1080, 2340, 1080},                                                   // landscape, shorter than 1280
  };
  ScreenResolution& g = scene().CreateGameObject("G").AddComponent<ScreenResolution>();
  for (const Case& c : cases) {
    Screen::ResetResolution();
    engine::Screen::SetSize(engine::Vec2(c.w, c.h), 400);
    ScreenResolution::ResetProcessState();
    g.SetResolution(1280);
    EXPECT_EQ(Screen::Width(), c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(Screen::Height(), c.wantH) << c.w << "x" << c.h;
    EXPECT_TRUE(ScreenResolution::IsSetted());
  }
}

TEST_F(ScreenResolutionTest, AnOldAndroidLowersAtOnceWithoutMeasuringOrStoring) {
  Android(27);
  ScreenResolution& g = StartScene(1.f / 60);
  EXPECT_TRUE(Lowered());
  EXPECT_FALSE(Prefs::HasKey("LowRes"));
  EXPECT_FALSE(ScreenResolution::MeasurementStarted());
  engine::testing::RunFrames(10, 1.f / 60);
  EXPECT_EQ(g.FrameCount(), 0);
}

TEST_F(ScreenResolutionTest, SlowFirstSecondsLowerTheResolutionAndAreRemembered) {
  Android(28);
  ScreenResolution& g = StartScene(0.03f);  // 33.3 frames per second
  EXPECT_TRUE(ScreenResolution::MeasurementStarted());
  engine::testing::RunFrames(97, 0.03f);
  EXPECT_TRUE(Untouched()) << "nothing before three seconds";
  EXPECT_GT(g.FrameCount(), 90);
  engine::testing::RunFrames(5, 0.03f);
  EXPECT_TRUE(Lowered());
  EXPECT_EQ(Prefs::GetInt("LowRes", -1), 1);
  const int counted = g.FrameCount();
  engine::testing::RunFrames(10, 0.03f);
  EXPECT_EQ(g.FrameCount(), counted) << "sampling stops after the check";

  // The next start of the game (a new process) lowers at once from the stored flag.
  ScreenResolution::ResetProcessState();
  Screen::ResetResolution();
  engine::Screen::SetSize(engine::Vec2(1080, 2340), 400);
  StartScene(1.f / 60);
  EXPECT_TRUE(Lowered());
  EXPECT_FALSE(ScreenResolution::MeasurementStarted());
}

TEST_F(ScreenResolutionTest, FastFirstSecondsChangeNothingAndTheNextSceneDoesNotMeasureAgain) {
  Android(28);
  StartScene(0.02f);  // 50 frames per second
  engine::testing::RunFrames(200, 0.02f);
  EXPECT_TRUE(Untouched());
  EXPECT_FALSE(Prefs::HasKey("LowRes"));
  EXPECT_FALSE(ScreenResolution::IsSetted());

  // A reloaded scene's governor, now on slow frames, finds the measurement made.
  const int counted = ScreenResolution::FrameCount();
  StartScene(0.05f);
  engine::testing::RunFrames(200, 0.05f);
  EXPECT_EQ(ScreenResolution::FrameCount(), counted) << "no second measurement";
  EXPECT_TRUE(Untouched());
}

TEST_F(ScreenResolutionTest, TheMeasurementCompletesAcrossSceneLoads) {
  Android(28);
  struct Case {
    const char* name;
    bool governorInTheNextScene;
  };
  for (const Case& c : {Case{"the next scene has a governor", true}, Case{"the next scene has none", false}}) {
    SCOPED_TRACE(c.name);
    ScreenResolution::ResetProcessState();
    Screen::ResetResolution();
    engine::Screen::SetSize(engine::Vec2(1080, 2340), 400);
    Prefs::DeleteAll();
    StartScene(0.03f);  // 33.3 frames per second
    engine::testing::RunFrames(30, 0.03f);
    // A level loads one second in: the governor that started the measurement goes with its scene.
    scene().DestroyImmediate(&governor->gameObject());
    governor = nullptr;
    if (c.governorInTheNextScene) StartScene(0.03f);
    engine::testing::RunFrames(75, 0.03f);
    EXPECT_TRUE(Lowered()) << "the slow device must still get the lower resolution";
    EXPECT_EQ(Prefs::GetInt("LowRes", -1), 1);
    EXPECT_NEAR(ScreenResolution::DeltaTimeSum(), 3.0f, 0.05f) << "one measurement of three seconds, counted once";
  }
}

TEST_F(ScreenResolutionTest, OnceLoweredLaterGovernorsDoNothing) {
  Android(27);
  StartScene(1.f / 60);
  ASSERT_TRUE(Lowered());
  Screen::ResetResolution();
  engine::Screen::SetSize(engine::Vec2(1080, 2340), 400);  // whoever changed it, the governor stays out
  StartScene(1.f / 60);
  EXPECT_TRUE(Untouched());
}

TEST_F(ScreenResolutionTest, OffAndroidNothingHappens) {
  ASSERT_EQ(ScreenResolution::getSDKInt(), std::nullopt);
  // Neither a stored flag nor slow frames change anything without an API level to read.
  Prefs::SetInt("LowRes", 1);
  StartScene(0.04f);
  engine::testing::RunFrames(100, 0.04f);
  EXPECT_TRUE(Untouched());
  Prefs::DeleteKey("LowRes");
  StartScene(0.04f);
  engine::testing::RunFrames(100, 0.04f);
  EXPECT_TRUE(Untouched());
  EXPECT_FALSE(Prefs::HasKey("LowRes"));
}

TEST_F(ScreenResolutionTest, AHeadlessRunDoesNotMeasureItsFixedFrameTime) {
  engine::Application::SetHeadless(true);
  StartScene(0.1f);
  engine::testing::RunFrames(100, 0.1f);
  EXPECT_TRUE(Untouched());
  EXPECT_FALSE(Prefs::HasKey("LowRes"));
}

}  // namespace

// The game manager: the end-of-game handler and its menus, the event reset when its scene goes away,
// and the settings assets' scene reactions run when the scene is built.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/scene_manager.h"
#include "engine/serialize/type_registry.h"
#include "game/core/art_installer.h"
#include "game/core/data_installer.h"
#include "game/core/event_manager.h"
#include "game/core/field_patch.h"
#include "game/core/game_manager.h"
#include "game/core/overrides_installer.h"
#include "game/menus/end_game_lose_menu.h"
#include "game/menus/end_game_win_menu.h"
#include "game/menus/gui_manager.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

class GameManagerTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    EventManager::Reset();
  }
  void TearDown() override {
    WorldTest::TearDown();
    EventManager::Reset();
  }
  // Canvas with the manager and the two end menus (closed, pre-baked), and the game manager.
  GameManager& Build() {
    scene().BeginBuild();
    auto canvas = std::make_unique<engine::GameObject>("Canvas");
    auto& gui = canvas->AddComponent<Menus::GUIManager>();
    for (const char* name : {"Win", "Lose"}) {
      auto menu = std::make_unique<engine::GameObject>(name);
      menu->SetActive(false);
      engine::Component* c = name[0] == 'W' ? static_cast<engine::Component*>(&menu->AddComponent<EndGameWinMenu>())
                                            : &menu->AddComponent<EndGameLoseMenu>();
      gui.prebakeCashedListUI.emplace_back(c);
      canvas->AddChild(std::move(menu));
    }
    scene().Adopt(std::move(canvas));
    auto& gm = scene().CreateGameObject("GameManager").AddComponent<GameManager>();
    scene().EndBuild();
    return gm;
  }
  bool Open(const char* name) { return scene().FindPath(std::string("Canvas/") + name)->ActiveSelf(); }
};

TEST_F(GameManagerTest, ListensToTheEndOfTheGameFromItsFirstFrameWithPriorityZero) {
  Build();
  EXPECT_FALSE(EventManager::OnEndGame().HasSubscribers());
  engine::testing::RunFrames(1);
  EXPECT_EQ(EventManager::OnEndGame().SubscriberCount(), 1u);
  // Priority 0: a listener at 1 runs before it, one at -1 after it.
  std::vector<std::string> order;
  EventManager::OnEndGame().Subscribe(engine::Callback<EndGameStatus>([&](EndGameStatus) { order.push_back(Open("Lose") ? "late" : "early"); }), 1);
  EventManager::OnEndGame().Subscribe(engine::Callback<EndGameStatus>([&](EndGameStatus) { order.push_back(Open("Lose") ? "late" : "early"); }), -1);
  EventManager::OnEndGame().Invoke(EndGameStatus{false});
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(GameManagerTest, EndOfTheGameRecordsTheStatusAndOpensTheMatchingMenu) {
  struct Case {
    bool win;
    const char* opens;
    const char* staysClosed;
  };
  for (const Case& c : {Case{false, "Lose", "Win"}, Case{true, "Win", "Lose"}}) {
    engine::testing::ResetWorld();
    GameManager& gm = Build();
    engine::testing::RunFrames(1);
    EventManager::OnEndGame().Invoke(EndGameStatus{c.win});
    EXPECT_EQ(gm.Status().win, c.win);
    EXPECT_TRUE(Open(c.opens)) << c.opens;
    EXPECT_FALSE(Open(c.staysClosed)) << c.staysClosed;
    EXPECT_EQ(Menus::GUIManager::Selected(), nullptr);  // opened without selecting
  }
}

TEST_F(GameManagerTest, StatusHoldsTheLastEndReceived) {
  GameManager& gm = Build();
  EXPECT_FALSE(gm.Status().win);
  engine::testing::RunFrames(1);
  EventManager::OnEndGame().Invoke(EndGameStatus{true});
  EventManager::OnEndGame().Invoke(EndGameStatus{false});
  EXPECT_FALSE(gm.Status().win);
}

TEST_F(GameManagerTest, DestroyingTheGameManagerEmptiesTheGameWideEvents) {
  GameManager& gm = Build();
  engine::testing::RunFrames(1);
  int starts = 0;
  EventManager::OnStartGame().Subscribe(engine::Callback<>([&] { ++starts; }), 0);
  engine::Destroy(&gm.gameObject());
  engine::testing::RunFrames(1);
  EventManager::OnStartGame().Invoke();
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(EventManager::OnEndGame().HasSubscribers());
}

// ---- settings assets and their scene reactions ---------------------------------------------------

// Stand-ins for components that other modules provide (the UI image, the input kit), registered
// under their names only while the real ones do not exist; the reaction finds either by name.
template <int N>
class StandIn : public engine::Component {
 public:
  bool raycastTarget = true;
  void Visit(engine::FieldVisitor& v) override { v.Field("raycastTarget", raycastTarget); }
};

engine::Component& AddByName(engine::GameObject& object, const std::string& type) {
  static int registered = [] {
    if (!engine::Types::Find("Image")) engine::Types::RegisterComponent<StandIn<0>>("Image");
    if (!engine::Types::Find("TapInput")) engine::Types::RegisterComponent<StandIn<1>>("TapInput");
    if (!engine::Types::Find("JoystickInput")) engine::Types::RegisterComponent<StandIn<2>>("JoystickInput");
    if (!engine::Types::Find("SwipeInput")) engine::Types::RegisterComponent<StandIn<3>>("SwipeInput");
    return 0;
  }();
  (void)registered;
  return object.AddComponent(engine::Types::Find(type)->createComponent());
}

class ControlFlagsTest : public engine::testing::WorldTest {
 protected:
  // Joystick(image) ── Knob(image) ── Glow(image)     GameManager(tap, stick, swipe)
  //                └─ Hidden(image, inactive)         TapToStartButton(image)
  void BuildScene() {
    scene().BeginBuild();  // components wait uncreated, as while a scene file is built
    auto& joystick = scene().CreateGameObject("Joystick");
    joystick.SetTag("Joystick");
    stickImage = &AddByName(joystick, "Image");
    auto& knob = scene().CreateGameObject("Knob", &joystick.transform());
    knobImage = &AddByName(knob, "Image");
    glowImage = &AddByName(scene().CreateGameObject("Glow", &knob.transform()), "Image");
    auto& hidden = scene().CreateGameObject("Hidden", &joystick.transform());
    hiddenImage = &AddByName(hidden, "Image");
    hidden.SetActive(false);
    auto& gm = scene().CreateGameObject("GameManager");
    tap = &AddByName(gm, "TapInput");
    stick = &AddByName(gm, "JoystickInput");
    swipe = &AddByName(gm, "SwipeInput");
    startImage = &AddByName(scene().CreateGameObject("TapToStartButton"), "Image");
  }
  static bool Raycast(engine::Component& image) {
    bool value = false;
    EXPECT_TRUE(field_patch::GetBool(image, "raycastTarget", value));
    return value;
  }
  engine::Component *stickImage, *knobImage, *glowImage, *hiddenImage, *tap, *stick, *swipe, *startImage;
};

TEST_F(ControlFlagsTest, FlagsReachTheJoystickTheInputsAndTheStartButton) {
  struct Case {
    bool joystick, show, tapOn, swipeOn;
  };
  for (const Case& c : {Case{true, false, false, false}, Case{true, true, true, false}, Case{false, true, true, true},
                        Case{false, false, false, true}}) {
    engine::testing::ResetWorld();
    BuildScene();
    DataInstaller data;
    data.JoystickControl = c.joystick;
    data.ShowJoystick = c.show;
    data.TapControl = c.tapOn;
    data.SwipeControl = c.swipeOn;
    data.Apply(scene());
    const std::string what = fmt::format("joystick {} show {} tap {} swipe {}", c.joystick, c.show, c.tapOn, c.swipeOn);
    EXPECT_EQ(knobImage->Enabled(), c.joystick && c.show) << what;
    EXPECT_EQ(glowImage->Enabled(), c.joystick && c.show) << what;
    EXPECT_TRUE(hiddenImage->Enabled()) << what;        // inactive descendants are left alone
    EXPECT_EQ(stickImage->Enabled(), c.joystick) << what;  // the stick's own image: its touch area
    EXPECT_EQ(tap->Enabled(), c.tapOn) << what;
    EXPECT_EQ(stick->Enabled(), c.joystick) << what;
    EXPECT_EQ(swipe->Enabled(), c.swipeOn) << what;
    EXPECT_EQ(Raycast(*startImage), !c.joystick) << what;
  }
}

TEST_F(ControlFlagsTest, MissingPieceStopsTheRestSilently) {
  BuildScene();
  scene().DestroyImmediate(swipe);
  engine::LogCapture log;
  DataInstaller data;
  data.JoystickControl = true;
  data.TapControl = true;
  data.Apply(scene());
  EXPECT_TRUE(stick->Enabled());
  EXPECT_TRUE(Raycast(*startImage));  // the step after the missing swipe input did not run
  EXPECT_EQ(log.Entries().size(), 0u);

  engine::testing::ResetWorld();
  DataInstaller().Apply(scene());  // an empty scene: nothing to do, nothing said
  ArtInstaller().Apply(scene());
  EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(SettingsAssetsTest, DefaultsAndTheNicknamePool) {
  DataInstaller data;
  EXPECT_FALSE(data.DebugMode || data.EnableAds || data.TapControl || data.JoystickControl || data.ShowJoystick ||
               data.SwipeControl || data.InstantAccruedMoney);
  ASSERT_EQ(data.Nicknames.size(), 107u);
  std::set<std::string> distinct(data.Nicknames.begin(), data.Nicknames.end());
  EXPECT_EQ(distinct.size(), 107u);
  int withDigits = 0, withMarks = 0;
  for (const std::string& n : data.Nicknames) {
    EXPECT_GE(n.size(), 4u) << n;
    EXPECT_LE(n.size(), 16u) << n;
    bool digit = false, mark = false;
    for (char ch : n) {
      const bool allowed = std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ' || ch == '_' || ch == '-' || ch == '#';
      EXPECT_TRUE(allowed) << n;
      digit |= std::isdigit(static_cast<unsigned char>(ch)) != 0;
      mark |= !std::isalnum(static_cast<unsigned char>(ch));
    }
    withDigits += digit;
    withMarks += mark;
  }
  EXPECT_GT(withDigits, 0);
  EXPECT_GT(withMarks, 0);
  EXPECT_LT(withMarks, 20);  // "a few"

  OverridesInstaller overrides;
  EXPECT_TRUE(overrides.Enable);
  EXPECT_EQ(overrides.Coins, -1);
  EXPECT_EQ(overrides.Improvement0Level, -1);
  EXPECT_EQ(overrides.Improvement1Level, -1);
  EXPECT_EQ(overrides.LanguageCode, "system");
}

// The shipped settings files load as their types, and the built scene gets the sky and the flags.
class BuiltSceneTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    dir = fs::temp_directory_path() /
          ("hr_gm_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Scenes");
    fs::create_directories(dir / "Settings");
    oldContent = engine::Application::ContentDir();
    engine::Application::SetContentDir(dir);
  }
  void TearDown() override {
    WorldTest::TearDown();
    engine::Application::SetContentDir(oldContent);
    fs::remove_all(dir);
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  fs::path dir, oldContent;
};

TEST_F(BuiltSceneTest, SceneBuildAppliesTheSkyAndTheFlagsOnce) {
  Write("Settings/Data.json", R"({"type": "DataInstaller", "JoystickControl": true, "ShowJoystick": false})");
  Write("Settings/Art.json", R"({"type": "ArtInstaller", "GradientSky": ["#102030", "#405060"]})");
  Write("Settings/Overrides.json", R"({"type": "OverridesInstaller", "LanguageCode": "en"})");
  Write("Scenes/Level.json", R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "GradientSkyCamera"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "dataInstaller": "Settings/Data.json",
      "artInstaller": "Settings/Art.json", "overridesInstaller": "Settings/Overrides.json"}]}]})");
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Level.json", errors)) << (errors.empty() ? "" : errors[0].ToString());
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->dataInstaller && gm->artInstaller && gm->overridesInstaller);
  EXPECT_TRUE(gm->dataInstaller->JoystickControl);
  EXPECT_EQ(gm->dataInstaller->Nicknames.size(), 107u);  // not in the file: the defaults
  EXPECT_EQ(gm->overridesInstaller->LanguageCode, "en");
  EXPECT_TRUE(gm->overridesInstaller->Enable);
  auto* sky = scene().FindFirst<engine::GradientSkyCamera>();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->gradient, gm->artInstaller->GradientSky);
  EXPECT_EQ(sky->cachedGradient, gm->artInstaller->GradientSky);
  EXPECT_FALSE(sky->gradient == engine::Gradient());
}

TEST_F(BuiltSceneTest, ShippedSettingsFilesLoad) {
  engine::Application::SetContentDir(fs::path(__FILE__).parent_path().parent_path().parent_path() / "content");
  std::vector<engine::ContentError> errors;
  EXPECT_NE(engine::Assets::Load<DataInstaller>("Settings/DataInstaller.json", &errors), nullptr);
  EXPECT_NE(engine::Assets::Load<ArtInstaller>("Settings/ArtInstaller.json", &errors), nullptr);
  EXPECT_NE(engine::Assets::Load<OverridesInstaller>("Settings/OverridesInstaller.json", &errors), nullptr);
  for (auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace

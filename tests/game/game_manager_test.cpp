// The game manager: the end-of-game handler and its menus, the event reset when its scene goes away,
// and the settings assets' scene reactions run when the scene is built.
//
// Sections: the end of the game and its menus · settings assets and their scene reactions.
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/gradient_sky_camera.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/scene_manager.h"
#include "engine/ui/ui_image.h"
#include "game/core/art_installer.h"
#include "game/core/data_installer.h"
#include "game/core/event_manager.h"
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
  // The game manager records the status; the menu manager opens the menu.
  EXPECT_EQ(EventManager::OnEndGame().SubscriberCount(), 2u);
  // Priority 0: a listener at 1 runs before it, one at -1 after it.
  std::vector<std::string> order;
  EventManager::OnEndGame().Subscribe(
      engine::Callback<EndGameStatus>([&](EndGameStatus) { order.push_back(Open("Lose") ? "late" : "early"); }), 1);
  EventManager::OnEndGame().Subscribe(
      engine::Callback<EndGameStatus>([&](EndGameStatus) { order.push_back(Open("Lose") ? "late" : "early"); }), -1);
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

TEST_F(GameManagerTest, MenuManagerStopsListeningWhenDestroyed) {
  GameManager& gm = Build();
  engine::testing::RunFrames(1);
  engine::Destroy(&Menus::GUIManager::Instance()->gameObject());
  engine::testing::RunFrames(1);
  EXPECT_EQ(EventManager::OnEndGame().SubscriberCount(), 1u);  // the game manager's
  EventManager::OnEndGame().Invoke(EndGameStatus{true});
  EXPECT_TRUE(gm.Status().win);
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

// Stand-ins for the input kit's components, registered under their names only while the real ones
// do not exist; the reaction finds either by name.
template <int N>
class StandIn : public engine::Component {};

// An image that scene files can hold: UiImage's own "type" field collides with the component's
// "type" key in scene files, so the file form here lists only the Graphic fields.
class FileImage : public engine::UiImage {
 public:
  void Visit(engine::FieldVisitor& v) override { engine::Graphic::Visit(v); }
};

void RegisterTestTypes() {
  static int registered = [] {
    engine::Types::RegisterComponent<FileImage>("GameManagerTestImage");
    if (!engine::Types::Find("TapInput")) engine::Types::RegisterComponent<StandIn<1>>("TapInput");
    if (!engine::Types::Find("JoystickInput")) engine::Types::RegisterComponent<StandIn<2>>("JoystickInput");
    if (!engine::Types::Find("SwipeInput")) engine::Types::RegisterComponent<StandIn<3>>("SwipeInput");
    return 0;
  }();
  (void)registered;
}

engine::Component& AddInput(engine::GameObject& object, const std::string& type) {
  RegisterTestTypes();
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
    stickImage = &joystick.AddComponent<engine::UiImage>();
    auto& knob = scene().CreateGameObject("Knob", &joystick.transform());
    knobImage = &knob.AddComponent<engine::UiImage>();
    glowImage = &scene().CreateGameObject("Glow", &knob.transform()).AddComponent<engine::UiImage>();
    auto& hidden = scene().CreateGameObject("Hidden", &joystick.transform());
    hiddenImage = &hidden.AddComponent<engine::UiImage>();
    hidden.SetActive(false);
    auto& gm = scene().CreateGameObject("GameManager");
    tap = &AddInput(gm, "TapInput");
    stick = &AddInput(gm, "JoystickInput");
    swipe = &AddInput(gm, "SwipeInput");
    startImage = &scene().CreateGameObject("TapToStartButton").AddComponent<engine::UiImage>();
  }
  engine::UiImage *stickImage, *knobImage, *glowImage, *hiddenImage, *startImage;
  engine::Component *tap, *stick, *swipe;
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
    EXPECT_TRUE(hiddenImage->Enabled()) << what;           // inactive descendants are left alone
    EXPECT_EQ(stickImage->Enabled(), c.joystick) << what;  // the stick's own image: its touch area
    EXPECT_EQ(tap->Enabled(), c.tapOn) << what;
    EXPECT_EQ(stick->Enabled(), c.joystick) << what;
    EXPECT_EQ(swipe->Enabled(), c.swipeOn) << what;
    EXPECT_EQ(startImage->RaycastTarget(), !c.joystick) << what;
  }
}

// Each missing piece ends the reaction there: the steps before it took effect, the ones after it not.
TEST_F(ControlFlagsTest, MissingPieceStopsTheRestSilently) {
  struct Case {
    const char* missing;
    bool tapSet, swipeSet, startSet;  // which later steps still ran
  };
  for (const Case& c : {Case{"stick image", false, false, false}, Case{"GameManager", false, false, false},
                        Case{"JoystickInput", true, false, false}, Case{"SwipeInput", true, false, false},
                        Case{"start image", true, true, false}}) {
    engine::testing::ResetWorld();
    BuildScene();
    const std::string missing = c.missing;
    if (missing == "stick image") scene().DestroyImmediate(stickImage);
    if (missing == "GameManager") scene().DestroyImmediate(&tap->gameObject());
    if (missing == "JoystickInput") scene().DestroyImmediate(stick);
    if (missing == "SwipeInput") scene().DestroyImmediate(swipe);
    if (missing == "start image") scene().DestroyImmediate(startImage);
    engine::LogCapture log;
    DataInstaller data;  // every switch differs from what the scene holds
    data.JoystickControl = true;
    data.ShowJoystick = false;
    data.Apply(scene());
    EXPECT_FALSE(knobImage->Enabled()) << c.missing;  // step 1 comes before every piece that can be missing
    if (missing != "GameManager") {
      EXPECT_EQ(tap->Enabled(), !c.tapSet) << c.missing;
      if (missing != "SwipeInput") {
        EXPECT_EQ(swipe->Enabled(), !c.swipeSet) << c.missing;
      }
    }
    if (missing != "start image") {
      EXPECT_EQ(startImage->RaycastTarget(), !c.startSet) << c.missing;
    }
    EXPECT_EQ(log.Entries().size(), 0u) << c.missing;
  }

  engine::testing::ResetWorld();
  engine::LogCapture log;
  DataInstaller().Apply(scene());  // an empty scene: nothing to do, nothing said
  ArtInstaller().Apply(scene());
  EXPECT_EQ(log.Entries().size(), 0u);
}

// 107 distinct handles of 4 to 16 characters: letters, some digits, a few with a mark.
void ExpectNicknamePool(const std::vector<std::string>& nicknames) {
  ASSERT_EQ(nicknames.size(), 107u);
  std::set<std::string> distinct(nicknames.begin(), nicknames.end());
  EXPECT_EQ(distinct.size(), 107u);
  int withDigits = 0, withMarks = 0;
  for (const std::string& n : nicknames) {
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
}

TEST(SettingsAssetsTest, Defaults) {
  DataInstaller data;
  EXPECT_FALSE(data.DebugMode || data.EnableAds || data.TapControl || data.JoystickControl || data.ShowJoystick ||
               data.SwipeControl || data.InstantAccruedMoney);
  EXPECT_TRUE(data.Nicknames.empty());  // the pool is content (ShippedSettingsFilesLoad below)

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

TEST_F(BuiltSceneTest, SceneBuildAppliesTheSkyAndTheFlags) {
  Write("Settings/Data.json", R"({"type": "DataInstaller", "JoystickControl": true, "ShowJoystick": false})");
  Write("Settings/Art.json", R"({"type": "ArtInstaller", "GradientSky": ["#102030", "#405060"]})");
  Write("Settings/Overrides.json", R"({"type": "OverridesInstaller", "LanguageCode": "en"})");
  Write("Scenes/Level.json", R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "GradientSkyCamera"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "dataInstaller": "Settings/Data.json",
      "artInstaller": "Settings/Art.json", "overridesInstaller": "Settings/Overrides.json"},
      {"type": "TapInput"}, {"type": "JoystickInput"}, {"type": "SwipeInput"}]},
    {"name": "Canvas", "rect": {}, "children": [
      {"name": "Joystick", "tag": "Joystick", "rect": {}, "components": [{"type": "GameManagerTestImage"}],
       "children": [{"name": "Knob", "rect": {}, "components": [{"type": "GameManagerTestImage"}]}]},
      {"name": "TapToStartButton", "rect": {}, "components": [{"type": "GameManagerTestImage"}]}]}]})");
  RegisterTestTypes();
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Level.json", errors)) << (errors.empty() ? "" : errors[0].ToString());
  GameManager* gm = GameManager::Instance();
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->dataInstaller && gm->artInstaller && gm->overridesInstaller);
  EXPECT_TRUE(gm->dataInstaller->JoystickControl);
  EXPECT_TRUE(gm->dataInstaller->Nicknames.empty());  // not in the file: no pool
  EXPECT_EQ(gm->overridesInstaller->LanguageCode, "en");
  EXPECT_TRUE(gm->overridesInstaller->Enable);
  auto* sky = scene().FindFirst<engine::GradientSkyCamera>();
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->gradient, gm->artInstaller->GradientSky);
  EXPECT_EQ(sky->cachedGradient, gm->artInstaller->GradientSky);
  EXPECT_FALSE(sky->gradient == engine::Gradient());

  // The control switches were put into the scene before its first frame.
  engine::testing::RunFrames(1);
  auto image = [&](const char* path) { return scene().FindPath(path)->GetComponent<engine::UiImage>(); };
  EXPECT_TRUE(image("Canvas/Joystick")->Enabled());
  EXPECT_FALSE(image("Canvas/Joystick/Knob")->Enabled());
  EXPECT_FALSE(image("Canvas/TapToStartButton")->RaycastTarget());
  engine::GameObject* manager = scene().FindPath("GameManager");
  int inputsOff = 0;
  for (const auto& c : manager->Components())
    if (c->TypeName() == "TapInput" || c->TypeName() == "SwipeInput") inputsOff += c->Enabled() ? 0 : 1;
  EXPECT_EQ(inputsOff, 2);
}

// Listens to the start of the game from its creation hook, as early as a component can.
class StartListener : public engine::Component {
 public:
  static inline int heard = 0;
  void OnCreate() override { EventManager::OnStartGame().Subscribe({this, &StartListener::Hear}, 0); }
  void Hear() { ++heard; }
};

// The old scene's game manager empties the game-wide events before the new scene subscribes, so the
// reloaded scene hears each event exactly once and nothing of the old scene is called.
TEST_F(BuiltSceneTest, ReloadLeavesOnlyTheNewScenesSubscribers) {
  static int registered = (engine::Types::RegisterComponent<StartListener>("GameManagerTestStartListener"), 0);
  (void)registered;
  EventManager::Reset();
  Write("Scenes/Level.json", R"({"objects": [
    {"name": "GameManager", "components": [{"type": "GameManager"}]},
    {"name": "Listener", "components": [{"type": "GameManagerTestStartListener"}]}]})");
  std::vector<engine::ContentError> errors;
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Level.json", errors));
    engine::testing::RunFrames(1);
  }
  EXPECT_EQ(EventManager::OnStartGame().SubscriberCount(), 1u);
  EXPECT_EQ(EventManager::OnEndGame().SubscriberCount(), 1u);  // the new game manager's
  StartListener::heard = 0;
  EventManager::OnStartGame().Invoke();
  EXPECT_EQ(StartListener::heard, 1);
  engine::LogCapture log;
  EventManager::OnEndGame().Invoke(EndGameStatus{true});  // no menu manager here: only the status
  EXPECT_TRUE(GameManager::Instance()->Status().win);
  EventManager::Reset();
}

TEST_F(BuiltSceneTest, ShippedSettingsFilesLoad) {
  engine::Application::SetContentDir(fs::path(__FILE__).parent_path().parent_path().parent_path() / "content");
  std::vector<engine::ContentError> errors;
  auto data = engine::Assets::Load<DataInstaller>("Settings/DataInstaller.json", &errors);
  ASSERT_NE(data, nullptr);
  ExpectNicknamePool(data->Nicknames);  // the shipped pool, edited as content
  EXPECT_NE(engine::Assets::Load<ArtInstaller>("Settings/ArtInstaller.json", &errors), nullptr);
  EXPECT_NE(engine::Assets::Load<OverridesInstaller>("Settings/OverridesInstaller.json", &errors), nullptr);
  for (auto& e : errors) ADD_FAILURE() << e.ToString();
}

}  // namespace

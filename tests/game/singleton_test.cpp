// Single components: lookup before creation, missing and duplicate instances, and the reload rules
// with and without a persistent GlobalObject (the scene file loaded again, as at the end of a level).
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/serialize/scene_manager.h"
#include "game/core/global_object.h"
#include "game/core/singleton.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

namespace singleton_probe {

// A single component that counts its one-time set-ups.
class Harbormaster : public Singleton<Harbormaster> {
 public:
  // Counts set-ups of this one object, so a test can tell which of two instances was set up: the
  // registered one reads 1, an ignored duplicate reads 0.
  int awakes = 0;
  // Shared by all instances and never lowered when one dies, so it also catches a copy that set
  // itself up and was then destroyed. Being static, it carries over between tests unless it is
  // zeroed.
  static inline int totalAwakes = 0;
  void AwakeSingletone() override {
    ++awakes;
    ++totalAwakes;
  }
};

// Asks for the Harbormaster from its own creation hook, before a later object's hooks have run.
class EarlyAsker : public engine::Component {
 public:
  // Keeps what the lookup returned at creation time, so the test can compare it later with the
  // object the scene really holds.
  Harbormaster* seen = nullptr;
  void OnCreate() override { seen = Harbormaster::Instance(); }
};

}  // namespace singleton_probe

using singleton_probe::EarlyAsker;
using singleton_probe::Harbormaster;

// The scene texts below name the components by these strings in "type", so a rename here has to be
// made there too.
ENGINE_REGISTER_COMPONENT_AS(Harbormaster, "SingletonProbeHarbormaster");
ENGINE_REGISTER_COMPONENT_AS(EarlyAsker, "SingletonProbeEarlyAsker");

namespace {

class SingletonTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Harbormaster::totalAwakes = 0;
    // Process id plus test name gives each test a directory of its own, so test processes running
    // side by side do not overwrite each other's Level.json.
    dir = fs::temp_directory_path() /
          ("hr_singleton_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "Scenes");
    // Read before the next line replaces it, because TearDown has to put the old directory back
    // for the tests that follow.
    oldContent = engine::Application::ContentDir();
    engine::Application::SetContentDir(dir);
  }
  void TearDown() override {
    // The world goes first, while the content directory is still set and its files still exist.
    WorldTest::TearDown();
    engine::Application::SetContentDir(oldContent);
    fs::remove_all(dir);
  }
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and a
  // Load right after it reads the full text. An earlier scene is overwritten.
  void WriteScene(const std::string& text) { std::ofstream(dir / "Scenes/Level.json") << text; }
  void Load() {
    std::vector<engine::ContentError> errors;
    // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
    // still check the pointers they look up afterwards.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/Level.json", errors)) << (errors.empty() ? "" : errors[0].ToString());
  }
  std::vector<Harbormaster*> All() { return scene().FindAll<Harbormaster>(true); }

  fs::path dir, oldContent;
};

TEST_F(SingletonTest, LookupBeforeTheCreationHookSetsUpOnceAndTheHookDoesNotRepeatIt) {
  // Asker is listed before Master on purpose: its creation hook has to run while the Harbormaster
  // exists in the scene but has not yet registered itself.
  WriteScene(R"({"objects": [
    {"name": "Asker", "components": [{"type": "SingletonProbeEarlyAsker"}]},
    {"name": "Master", "components": [{"type": "SingletonProbeHarbormaster"}]}]})");
  Load();
  auto* asker = scene().FindFirst<EarlyAsker>();
  auto* master = scene().FindFirst<Harbormaster>();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(asker->seen, master);
  // The single set-up came from Asker's lookup. Master's own creation hook ran after it and must
  // notice that, or this would read 2.
  EXPECT_EQ(master->awakes, 1);
  EXPECT_TRUE(master->Created());
  EXPECT_EQ(Harbormaster::Instance(), master);
  EXPECT_EQ(master->awakes, 1);
}

TEST_F(SingletonTest, MissingInstanceLogsOnEveryCallAndALaterCallFindsANewcomer) {
  LogCapture log;
  EXPECT_EQ(Harbormaster::Instance(), nullptr);
  EXPECT_EQ(Harbormaster::Instance(), nullptr);
  // Two failed lookups give two errors, so a miss is not remembered. This is an ASSERT because the
  // next line indexes the first entry.
  ASSERT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_EQ(log.Entries()[0].text, "Singleton of type singleton_probe::Harbormaster not contains in scene");
  EXPECT_FALSE(Harbormaster::InstanceIsNotNull());

  auto& master = scene().CreateGameObject("Master").AddComponent<Harbormaster>();
  EXPECT_TRUE(Harbormaster::InstanceIsNotNull());  // registered by its creation hook
  EXPECT_EQ(Harbormaster::Instance(), &master);
  EXPECT_EQ(master.awakes, 1);
  // Still the two errors from the start: neither InstanceIsNotNull nor a successful lookup logs
  // one.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(SingletonTest, SecondInstanceOutsideAGlobalObjectIsReportedAndIgnored) {
  LogCapture log;
  auto& first = scene().CreateGameObject("First").AddComponent<Harbormaster>();
  // The creation hook runs inside AddComponent, so the duplicate is already reported when this
  // line ends, before anyone calls Instance.
  auto& second = scene().CreateGameObject("Second").AddComponent<Harbormaster>();
  EXPECT_EQ(Harbormaster::Instance(), &first);
  EXPECT_EQ(first.awakes, 1);
  EXPECT_EQ(second.awakes, 0);
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.Entries()[0].text, "Dublicated singleton instance T");
  // The context names the object that carries the rejected duplicate, not the one that stays
  // registered.
  EXPECT_EQ(log.Entries()[0].context, "Second");
  EXPECT_TRUE(engine::IsAlive(&second));  // left in the scene, unregistered
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsAbsent) {
  auto& first = scene().CreateGameObject("First").AddComponent<Harbormaster>();
  // The registration still refers to the dead object here. It must count as empty, otherwise Next
  // would be reported as a duplicate and never set up. The reference first is not usable after
  // this line.
  scene().DestroyImmediate(&first.gameObject());
  EXPECT_FALSE(Harbormaster::InstanceIsNotNull());
  auto& next = scene().CreateGameObject("Next").AddComponent<Harbormaster>();
  EXPECT_EQ(Harbormaster::Instance(), &next);
  EXPECT_EQ(next.awakes, 1);
}

TEST_F(SingletonTest, ReloadKeepsTheSingletonUnderTheGlobalObjectAndDropsTheCopySilently) {
  // The Harbormaster sits on a child, so persistence has to reach it through the parent's
  // GlobalObject. Level lies outside that tree and serves as the contrast.
  WriteScene(R"({"objects": [
    {"name": "Globals", "components": [{"type": "GlobalObject"}],
     "children": [{"name": "Master", "components": [{"type": "SingletonProbeHarbormaster"}]}]},
    {"name": "Level"}]})");
  Load();
  Harbormaster* first = Harbormaster::Instance();
  ASSERT_NE(first, nullptr);
  // A Ref can be asked whether its object still lives, while a plain pointer would dangle after
  // the reload.
  engine::Ref<engine::GameObject> level(scene().FindByName("Level"));

  LogCapture log;
  Load();  // the level ends: the same scene again
  // Gives removals requested during the load a frame to finish before the instances are counted.
  engine::testing::RunFrames(1);

  EXPECT_EQ(Harbormaster::Instance(), first);
  EXPECT_EQ(first->awakes, 1);
  // first->awakes cannot show a set-up that happened on the discarded copy; the total can.
  EXPECT_EQ(Harbormaster::totalAwakes, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_EQ(All().size(), 1u);  // the reloaded copy went with its GlobalObject
  EXPECT_EQ(scene().FindAll<GlobalObject>(true).size(), 1u);
  EXPECT_FALSE(level.IsAlive());  // the rest of the scene was replaced
  EXPECT_NE(scene().FindByName("Level"), nullptr);
}

// A second instance while the registered one sits under a persistent GlobalObject is left alone
// without a word: a stray copy in the same scene, or the reloaded copy that sets itself up before
// its GlobalObject gets to destroy it.
TEST_F(SingletonTest, SecondInstanceOfAPersistentSingletonIsIgnoredSilently) {
  struct Case {
    const char* what;
    const char* scene;
    // Total number of loads, the first included, so 1 means no reload. The field after it is the
    // number of Harbormasters expected once a frame has run.
    int loads;
    size_t survivors;
  };
  // In the first case nothing destroys the stray, so two instances remain after one load. In the
  // second the Harbormaster is listed ahead of the GlobalObject on the same object, so the
  // reloaded copy meets the registered one first and then goes with its object, leaving one.
  for (const Case& c : {Case{"stray copy beside the persistent one",
                             R"({"objects": [
                  {"name": "Globals", "components": [{"type": "GlobalObject"}],
                   "children": [{"name": "Master", "components": [{"type": "SingletonProbeHarbormaster"}]}]},
                  {"name": "Stray", "components": [{"type": "SingletonProbeHarbormaster"}]}]})",
                             1, 2},
                        Case{"reloaded copy created before its GlobalObject",
                             R"({"objects": [{"name": "Globals",
                  "components": [{"type": "SingletonProbeHarbormaster"}, {"type": "GlobalObject"}]}]})",
                             2, 1}}) {
    // SetUp runs once per test, not once per case, so the world and the static counter are cleared
    // by hand.
    engine::testing::ResetWorld();
    Harbormaster::totalAwakes = 0;
    WriteScene(c.scene);
    Load();
    Harbormaster* first = Harbormaster::Instance();
    ASSERT_NE(first, nullptr) << c.what;
    LogCapture log;
    // Starts at 1 because the scene was loaded once above: loads = 2 gives one reload here, loads
    // = 1 none.
    for (int i = 1; i < c.loads; ++i) Load();
    engine::testing::RunFrames(1);
    EXPECT_EQ(Harbormaster::Instance(), first) << c.what;
    EXPECT_EQ(Harbormaster::totalAwakes, 1) << c.what;
    EXPECT_EQ(All().size(), c.survivors) << c.what;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.what;
  }
}

TEST_F(SingletonTest, ReloadWithoutAGlobalObjectRegistersTheNewCopyAndSetsItUpAgain) {
  WriteScene(R"({"objects": [{"name": "Master", "components": [{"type": "SingletonProbeHarbormaster"}]}]})");
  Load();
  engine::Ref<Harbormaster> first(Harbormaster::Instance());
  ASSERT_TRUE(first.IsAlive());

  LogCapture log;
  // The old instance has to be gone before the new one registers, or the new one would be logged
  // as a duplicate and the error count below would not be 0.
  Load();
  EXPECT_FALSE(first.IsAlive());
  Harbormaster* second = Harbormaster::Instance();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->awakes, 1);
  // One set-up for each copy, while the new copy's own counter reads 1.
  EXPECT_EQ(Harbormaster::totalAwakes, 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SingletonTest, SecondGlobalObjectInOneSceneTakesItsWholeObjectWithIt) {
  auto& keep = scene().CreateGameObject("Keep");
  keep.AddComponent<GlobalObject>();
  auto& extra = scene().CreateGameObject("Extra");
  // A child without a GlobalObject of its own shows that the whole tree goes, not just the
  // component or its object.
  engine::Ref<engine::GameObject> child(&scene().CreateGameObject("Child", &extra.transform()));
  LogCapture log;
  // The creation hook finds Keep already registered and switches Extra off at once; the child is
  // checked for destruction only after a frame.
  extra.AddComponent<GlobalObject>();
  EXPECT_FALSE(extra.ActiveSelf());  // out of this frame already
  engine::testing::RunFrames(1);
  EXPECT_FALSE(child.IsAlive());
  EXPECT_EQ(GlobalObject::Instance(), keep.GetComponent<GlobalObject>());
  EXPECT_TRUE(keep.Persistent());
  // Counts entries of every level, so not even a warning is allowed here.
  EXPECT_EQ(log.Entries().size(), 0u);
}

}  // namespace

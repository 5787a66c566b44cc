// The start-up orderer: stage order, the once-per-run global stage, and when the launch settles.
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/core/launcher_manager.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every Stage3 hook appends here, so the order of the entries is the call order across objects. It
// outlives a single test, which is why SetUp empties it.
std::vector<std::string> journal;

// Implements all three hooks and writes "<name>.<stage>" into the journal.
class Stage3 : public engine::Component, public ILauncherGlobalAwake, public ILauncherAwake, public ILauncherStart {
 public:
  void AwakeGlobal() override { journal.push_back(gameObject().Name() + ".global"); }
  void AwakeLauncher() override { journal.push_back(gameObject().Name() + ".awake"); }
  void StartLauncher() override { journal.push_back(gameObject().Name() + ".start"); }
};

// Has none of the three hooks, so a list entry that points at it must be rejected.
class Plain : public engine::Component {};

class LauncherManagerTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal.clear();
    // The launch state is static and outlives the world. Without this reset, a test that let the
    // launch settle would leave the next one with its global stage already used up.
    LauncherManager::ResetAppLaunch();
  }
  Stage3& Hooked(const char* name) { return scene().CreateGameObject(name).AddComponent<Stage3>(); }
  // Builds the orderer with its lists filled before its creation hook, as a scene file does.
  LauncherManager& Launcher(std::vector<engine::Component*> global, std::vector<engine::Component*> awake,
                            std::vector<engine::Component*> start) {
    scene().BeginBuild();
    // The object is filled while still outside the scene. Adopt then takes over ownership without
    // moving the object itself, so the launcher reference stays valid for the return.
    auto object = std::make_unique<engine::GameObject>("Launcher");
    auto& launcher = object->AddComponent<LauncherManager>();
    for (auto* c : global) launcher.globalAwakes.emplace_back(c);
    for (auto* c : awake) launcher.awakes.emplace_back(c);
    for (auto* c : start) launcher.starts.emplace_back(c);
    scene().Adopt(std::move(object));
    scene().EndBuild();
    return launcher;
  }
};

TEST_F(LauncherManagerTest, RunsTheStagesInListOrderAndStartsBeforeTheFirstFrame) {
  Stage3& a = Hooked("A");
  Stage3& b = Hooked("B");
  // B is created after A but listed first in two lists, so creation order would give a different
  // journal.
  Launcher({&b, &a}, {&a, &b}, {&b, &a});
  // No frame has run yet: the global and awake stages finish inside Launcher().
  EXPECT_EQ(journal, (std::vector<std::string>{"B.global", "A.global", "A.awake", "B.awake"}));
  journal.clear();
  engine::testing::RunFrames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"B.start", "A.start"}));
  engine::testing::RunFrames(3);
  // Still two entries after three more frames, so a start hook is not repeated.
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(LauncherManagerTest, LaunchSettlesTwoFramesAfterTheFirstSetUpAndLaterLoadsSkipTheGlobalStage) {
  EXPECT_TRUE(LauncherManager::IsAppLaunching());
  Stage3& a = Hooked("A");
  Launcher({&a}, {&a}, {});
  engine::testing::RunFrames(1);
  EXPECT_TRUE(LauncherManager::IsAppLaunching());
  engine::testing::RunFrames(1);
  EXPECT_FALSE(LauncherManager::IsAppLaunching());

  // The next level: the scene is replaced and a new orderer sets up.
  scene().Clear();
  journal.clear();
  Stage3& again = Hooked("A");
  Launcher({&again}, {&again}, {});
  // The component is in the global list too, yet "A.global" is absent: that stage already ran for
  // the first scene.
  EXPECT_EQ(journal, (std::vector<std::string>{"A.awake"}));
  engine::testing::RunFrames(3);
  EXPECT_FALSE(LauncherManager::IsAppLaunching());
}

TEST_F(LauncherManagerTest, WithoutAnOrdererTheAppStaysLaunching) {
  scene().CreateGameObject("Nothing");
  engine::testing::RunFrames(10);
  EXPECT_TRUE(LauncherManager::IsAppLaunching());
}

TEST_F(LauncherManagerTest, SettlingSurvivesTheSceneGoingAway) {
  Launcher({}, {}, {});
  // The orderer is destroyed before any frame runs, so the two-frame count cannot depend on its
  // object.
  scene().Clear();
  engine::testing::RunFrames(2);
  EXPECT_FALSE(LauncherManager::IsAppLaunching());
}

TEST_F(LauncherManagerTest, EntryWithoutTheHookIsReportedAndSkipped) {
  Stage3& a = Hooked("A");
  auto& plain = scene().CreateGameObject("Plain").AddComponent<Plain>();
  engine::LogCapture log;
  Launcher({}, {&plain, nullptr, &a}, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"A.awake"}));
  // One error for the component without the hook at index 0 and one for the null at index 1; the
  // entry at index 2 still runs.
  ASSERT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("awakes[0]"));
  EXPECT_TRUE(log.Contains("awakes[1] is none"));
}

}  // namespace

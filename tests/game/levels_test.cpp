// The level flow on a small content folder: the stored level's parity picks the layout, levelStart
// comes once the layout exists, the passage opens and ends the level only for the ship, and the
// balance check names every field that cannot be played with.
#include "engine/audio/audio.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/scene_manager.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_data.h"
#include "game/levels/level_manager.h"
#include "game/levels/location_trigger.h"
#include "game/cargo/port.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Prefs;
using engine::SceneManager;

// The fixture gives each test an empty in-memory preference store and the fixture content folder
// with its scene list read. No level is loaded until a test calls Start, so a test can store a
// level number first.
class LevelFlowTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    // The old folder is remembered before it is replaced, and TearDown puts it back so that later
    // tests do not read the level fixtures.
    previous = engine::Application::ContentDir();
    engine::Application::SetContentDir(std::filesystem::path(HARBOR_TEST_FIXTURES) / "levels");
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(SceneManager::ReadSceneList(errors));
  }
  void TearDown() override {
    engine::Application::SetContentDir(previous);
    Prefs::Close();
    WorldTest::TearDown();
  }
  // Loads the level scene and runs its first frame, recording what levelStart saw.
  void Start() {
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on and
    // fails at its own checks.
    std::vector<engine::ContentError> errors;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Level.json", errors));
    // The hook must go in between the load and the first frame. The layout is built and levelStart
    // raised in that frame, so a later subscription would leave seen empty.
    HookStart();
    engine::testing::RunFrames(1);
  }
  void HookStart() {
    LevelManager* m = scene().FindFirst<LevelManager>();
    ASSERT_NE(m, nullptr);
    // The subscription belongs to this one manager. After a reload a new manager exists, and
    // HookStart has to run again to record its start.
    m->levelStart.Add([this, m] { seen.push_back(m->currentLevel ? m->currentLevel->Name() : "(none)"); });
  }
  std::string Built() {
    LevelManager* m = LevelManager::Instance();
    return m && m->currentLevel ? m->currentLevel->Name() : "(none)";
  }

  std::filesystem::path previous;
  std::vector<std::string> seen;  // the layout's name at each levelStart
};

TEST_F(LevelFlowTest, StoredLevelParityPicksTheLayout) {
  struct Case {
    int stored;  // -1000: never stored (a fresh device)
    const char* layout;
  };
  // The last case tells a real parity test from a guarded one: -3 is odd, yet the even layout is
  // expected because a negative number is played as level 0.
  const Case cases[] = {{-1000, "EvenLayout"}, {0, "EvenLayout"}, {1, "OddLayout"},
                        {2, "EvenLayout"},     {7, "OddLayout"},  {-3, "EvenLayout"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A newly opened store for each case keeps the number of the previous case from deciding this
    // one, and lets the first case run with no number at all.
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    if (c.stored != -1000) Prefs::SetInt(LevelManager::kCurrentLevelKey, c.stored);
    seen.clear();
    Start();
    EXPECT_EQ(Built(), c.layout);
    // Comparing the whole vector checks two things at once: the layout's name, and that levelStart
    // was raised exactly once.
    EXPECT_EQ(seen, std::vector<std::string>{c.layout}) << "levelStart runs once, after the layout exists";
    if (c.stored < 0 && c.stored != -1000) {
      // The fallback passed here is 0, so a key that had been erased would fail the check just as
      // a rewritten one would.
      EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), c.stored) << "a bad stored value is not overwritten at start";
    }
  }
}

TEST_F(LevelFlowTest, LayoutKeepsItsTemplatePoseAndHasNoParent) {
  Start();
  engine::GameObject* layout = LevelManager::Instance()->currentLevel.Get();
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->transform().Parent(), nullptr);
  // The numbers are the pose of the template in the fixture content. A layout placed at the origin
  // or left unrotated would miss them.
  EXPECT_NEAR(glm::distance(layout->transform().Position(), engine::Vec3(1, 0, 2)), 0, 1e-4f);
  EXPECT_NEAR(layout->transform().EulerAngles().y, 90, 1e-3f);
}

TEST_F(LevelFlowTest, EndLevelStoresTheNextNumberAndReloadsSceneZero) {
  // Level 4 is even and its successor 5 is odd, so the reload must also change the layout.
  Prefs::SetInt(LevelManager::kCurrentLevelKey, 4);
  Start();
  ASSERT_EQ(Built(), "EvenLayout");
  LevelManager::Instance()->EndLevel();
  EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), 5);
  // EndLevel only asks for the load. Until the frame ends the old scene, with its old manager, is
  // still the active one.
  EXPECT_TRUE(SceneManager::LoadPending());
  engine::testing::RunFrames(1);  // the load happens at the end of this frame
  // The first frame ended with the load, so the hook now finds the new scene's manager. The next
  // frame builds its layout.
  HookStart();
  engine::testing::RunFrames(1);
  EXPECT_EQ(Built(), "OddLayout");
  EXPECT_EQ(scene().FindAll<LevelController>().size(), 1u) << "the old layout went with the old scene";
}

// The largest level number stays the largest: one more would wrap to a negative level.
TEST_F(LevelFlowTest, ALevelEndAtTheLargestLevelNumberStaysThere) {
  // Both starts must settle on 2147483646: the first is already there, and the second, 2147483647,
  // is brought down to it when played.
  for (int32_t stored : {std::numeric_limits<int32_t>::max() - 1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(stored);
    Prefs::SetInt(LevelManager::kCurrentLevelKey, stored);
    Start();
    EXPECT_EQ(LevelManager::Instance()->PlayedLevel(), std::numeric_limits<int32_t>::max() - 1);
    LevelManager::Instance()->EndLevel();
    EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), std::numeric_limits<int32_t>::max() - 1);
    // These frames carry out the requested reload, so no pending load is left over when the next
    // value starts.
    engine::testing::RunFrames(2);
  }
}

TEST_F(LevelFlowTest, TwoEndLevelCallsBeforeTheReloadSkipALevel) {
  Prefs::SetInt(LevelManager::kCurrentLevelKey, -2);  // a damaged store counts as level 0
  Start();
  LevelManager::Instance()->EndLevel();
  LevelManager::Instance()->EndLevel();
  // The count runs 0, 1, 2: the second call builds on the number the first one stored, not on the
  // level being played.
  EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), 2);
  engine::testing::RunFrames(2);
  EXPECT_EQ(Built(), "EvenLayout");
}

TEST_F(LevelFlowTest, PassageOpensAndEndsTheLevelOnlyForTheShip) {
  engine::Audio::Shutdown();  // the level-up sound counts from zero
  Start();
  engine::GameObject* layout = LevelManager::Instance()->currentLevel.Get();
  auto* controller = layout->GetComponent<LevelController>();
  engine::Collider* gate = controller->gate.Get();
  engine::Collider* passage = controller->triggerRelocation.Get();
  // Both references come from the layout's content. Stopping here keeps the lines below from
  // following a null pointer.
  ASSERT_TRUE(gate && passage);
  EXPECT_TRUE(gate->Enabled());
  EXPECT_FALSE(passage->Enabled());
  // The call swaps the two colliders: the gate stops blocking and the passage starts reporting
  // what enters it.
  controller->YOUSHALLPASS();
  EXPECT_FALSE(gate->Enabled());
  EXPECT_TRUE(passage->Enabled());

  // Bodies that sail into the open passage: only the one tagged "Player" ends the level.
  auto body = [&](const char* name, const char* tag, engine::Vec3 at) {
    engine::GameObject& g = scene().CreateGameObject(name);
    g.SetTag(tag);
    g.transform().SetPosition(at);
    g.AddComponent<engine::BoxCollider>();
    auto& rb = g.AddComponent<engine::Rigidbody>();
    // Without gravity the body stays where it was put, inside the passage, for as many frames as
    // the test runs.
    rb.SetUseGravity(false);
    return &g;
  };
  const engine::Vec3 inside = passage->transform().Position();
  // The two bodies sit half a unit to either side of the passage's centre, so they do not start on
  // the same spot.
  body("Shark", "Untagged", inside + engine::Vec3(0, 0, 0.5f));
  body("Box", "Cargo", inside - engine::Vec3(0, 0, 0.5f));
  // Proving that nothing happens needs several physics steps; after a single frame the contact
  // might not have been reported yet.
  engine::testing::RunFrames(10);
  EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), 0);
  EXPECT_FALSE(SceneManager::LoadPending());
  EXPECT_EQ(engine::Audio::Requested("LevelUp"), 0);

  body("Ship", LocationTrigger::kPlayerTag, inside);
  engine::testing::RunFrames(3);
  // The stored number goes from 0 to exactly 1, so a ship that lingers in the passage does not end
  // the level twice.
  EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), 1);
  EXPECT_EQ(engine::Audio::Requested("LevelUp"), 1) << "the level's end sounds once";
  engine::testing::RunFrames(2);
  EXPECT_EQ(Built(), "OddLayout");
  // The sound counts outlive the scene, so they are cleared again for whichever test runs next.
  engine::Audio::Shutdown();
}

TEST_F(LevelFlowTest, ClosedPassageHearsNothing) {
  Start();
  auto* controller = LevelManager::Instance()->currentLevel->GetComponent<LevelController>();
  engine::GameObject& ship = scene().CreateGameObject("Ship");
  ship.SetTag(LocationTrigger::kPlayerTag);
  // The ship is placed as in the test above, but YOUSHALLPASS was not called, so the passage's
  // collider is still disabled.
  ship.transform().SetPosition(controller->triggerRelocation->transform().Position());
  ship.AddComponent<engine::BoxCollider>();
  ship.AddComponent<engine::Rigidbody>().SetUseGravity(false);
  engine::testing::RunFrames(10);
  EXPECT_EQ(Prefs::GetInt(LevelManager::kCurrentLevelKey, 0), 0);
}

TEST_F(LevelFlowTest, ShopPanelFollowsThePortsAndStopsListeningWhenDisabled) {
  Start();
  auto* controller = LevelManager::Instance()->currentLevel->GetComponent<LevelController>();
  engine::GameObject& panel = scene().CreateGameObject("Shop");
  controller->_upgradeShipMenu = &panel;
  controller->ActivateUpgradeShipMenu(true);
  EXPECT_TRUE(panel.ActiveSelf());
  Port::ArrivalPort.Invoke(false);  // the leave-port button
  EXPECT_FALSE(panel.ActiveSelf());
  // The panel is opened again first, so that a callback still attached after the disabling would
  // show by closing it.
  controller->ActivateUpgradeShipMenu(true);
  controller->SetEnabled(false);
  // ArrivalPort is shared by the whole program, not owned by the scene, so a disabled controller
  // has to take its own callback off it.
  Port::ArrivalPort.Invoke(false);
  EXPECT_TRUE(panel.ActiveSelf());
}

// ---- the balance asset ---------------------------------------------------------------------------

TEST(LevelDataCheck, NamesEveryFieldThatCannotBePlayed) {
  // Each call returns a new valid asset, so a case spoils one field and no damage carries over to
  // the next.
  auto good = [] {
    LevelData d;
    d.priceForOneBox = 5;
    d.baseCargoCapacity = 10;
    d.baseFuelCapacity = 100;
    d.percentToLostCargoAfterAttack = {10, 20};
    d.shipPrices = {100, 200, 300};
    return d;
  };
  {
    std::vector<engine::ContentError> errors;
    good().Check("Game/Even/LevelData.json", errors);
    EXPECT_TRUE(errors.empty());
  }
  struct Case {
    const char* what;
    void (*spoil)(LevelData&);
    const char* where;
  };
  const Case cases[] = {
      {"no hold", [](LevelData& d) { d.baseCargoCapacity = 0; }, "LevelData.baseCargoCapacity"},
      {"no tank", [](LevelData& d) { d.baseFuelCapacity = -5; }, "LevelData.baseFuelCapacity"},
      {"min above max",
       [](LevelData& d) {
         // Both values lie within 0 to 100 and only their order is wrong, so the error names the
         // pair and not one of its ends.
         d.percentToLostCargoAfterAttack = {30, 20};
       },
       "LevelData.percentToLostCargoAfterAttack"},
      {"max over 100",
       [](LevelData& d) {
         d.percentToLostCargoAfterAttack = {10, 120};
       },
       "LevelData.percentToLostCargoAfterAttack.maxPercentaAfterAttack"},
      {"min below 0",
       [](LevelData& d) {
         d.percentToLostCargoAfterAttack = {-1, 20};
       },
       "LevelData.percentToLostCargoAfterAttack.minPercentaAfterAttack"},
      {"negative price", [](LevelData& d) { d.shipPrices[1] = -200; }, "LevelData.shipPrices[1]"},
      {"negative step", [](LevelData& d) { d.upgradeCargoCapacityValue = -1; }, "LevelData.upgradeCargoCapacityValue"},
      // Past their ceilings (said in the message): a hold and stacks of a million boxes never load.
      {"a million boxes", [](LevelData& d) { d.baseCargoCapacity = 1000000; }, "LevelData.baseCargoCapacity"},
      {"hold step 1e9", [](LevelData& d) { d.upgradeCargoCapacityValue = 1000000000; }, "LevelData.upgradeCargoCapacityValue"},
      {"tank of 2e9", [](LevelData& d) { d.upgradeFuelCapacityValue = 200000000; }, "LevelData.upgradeFuelCapacityValue"},
  };
  for (const Case& c : cases) {
    LevelData d = good();
    c.spoil(d);
    std::vector<engine::ContentError> errors;
    d.Check("Game/Even/LevelData.json", errors);
    // One spoiled field must give one error. The ASSERT also guards the reads of errors[0] below
    // against an empty list.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0].file, "Game/Even/LevelData.json") << c.what;
    EXPECT_EQ(errors[0].where, c.where) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(LevelFlowTest, LoadingScreenPassesOnToTheNextSceneOfTheList) {
  std::vector<engine::ContentError> errors;
  ASSERT_TRUE(SceneManager::LoadSceneNow("Scenes/Loading.json", errors));
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 1);
  engine::testing::RunFrames(1);  // its first frame asks for scene 2; the load ends the frame
  EXPECT_EQ(SceneManager::ActiveSceneIndex(), 2);
  // Looking for both objects shows that the next scene replaced the loading screen and was not
  // added beside it.
  EXPECT_NE(scene().FindByName("NextScene"), nullptr);
  EXPECT_EQ(scene().FindByName("Loading"), nullptr);
}

}  // namespace

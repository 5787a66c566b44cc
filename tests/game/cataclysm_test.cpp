// A layout's hazards through a level start: CataclysmSettings switching the waves manager and
// opening the shark cell, and the waves manager keeping its count from the layout's spawn points.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/pool/pools.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_filter.h"
#include "engine/serialize/scene_file.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/fov_controller.h"
#include "game/hazards/shark.h"
#include "game/hazards/shark_spawner.h"
#include "game/hazards/wave.h"
#include "game/hazards/wave_marks.h"
#include "game/hazards/waves_manager.h"
#include "game/hazards/cataclysm_settings.h"
#include "game/levels/level_controller.h"
#include "game/levels/level_manager.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace engine;
using engine::testing::RunFrames;

// Builds a small level in code, starts it through the level manager and steps it frame by frame,
// checking which hazards appear and when. The fixture's SetUp makes the wave and shark templates
// first, because Layout stores the shark one in the cell and Start hands the wave one to the pool
// and the waves manager. Each test then calls Layout, passes the result to Start, and only after
// that reads the waves pointer.
std::shared_ptr<Template> Wrap(std::unique_ptr<GameObject> root) {
  auto t = std::make_shared<Template>();
  t->SetRoot(std::move(root));
  return t;
}

class CataclysmTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    auto wave = std::make_unique<GameObject>("Wave");
    wave->AddComponent<Wave>().blendShapeSpeed = 100;
    auto& trigger = wave->AddComponent<BoxCollider>();
    trigger.SetIsTrigger(true);
    waveTemplate = Wrap(std::move(wave));
    auto shark = std::make_unique<GameObject>("Shark");
    shark->AddComponent<Shark>();
    shark->AddComponent<FoVController>();
    sharkTemplate = Wrap(std::move(shark));
  }
  // The pool is made with null pointers in Start, so it is removed here by a null owner. The flags
  // test also calls this between its cases, each of which creates "Waves" again.
  void TearDown() override {
    Pools::RemoveOwnedBy(nullptr);
    Prefs::Close();
    WorldTest::TearDown();
  }
  // A layout with two wave spawn points far apart in open water and a one-shark cell.
  std::shared_ptr<Template> Layout(bool sharks, bool waves, int wavePoints = 2) {
    auto root = std::make_unique<GameObject>(sharks || waves ? "Stormy" : "Calm");
    LevelController& controller = root->AddComponent<LevelController>();
    auto points = std::make_unique<GameObject>("WaveSpawnPoints");
    for (int i = 0; i < wavePoints; ++i) {
      auto p = std::make_unique<GameObject>("WavePoint" + std::to_string(i));
      // Two points land at x = 0 and x = 200, far enough apart for a wave's position to tell which
      // one it came from. With wavePoints at 0 the parent exists but stays empty.
      p->transform().SetLocalPosition(Vec3(i * 200.f, 0, 0));
      points->AddChild(std::move(p));
    }
    controller.wavesSpawnerParent = &points->transform();
    auto cell = std::make_unique<GameObject>("SharkCell");
    SharkSpawner& spawner = cell->AddComponent<SharkSpawner>();
    spawner.targetSharkCount = 1;
    spawner.sharkTemplate = sharkTemplate;
    auto spawn = std::make_unique<GameObject>("Spawn");
    auto waypoint = std::make_unique<GameObject>("Waypoint");
    waypoint->transform().SetLocalPosition(Vec3(0, 0, 50));
    spawner.spawnPoints.push_back(&spawn->transform());
    spawner.sharkWaypoints.push_back(&waypoint->transform());
    cell->AddChild(std::move(spawn));
    cell->AddChild(std::move(waypoint));
    CataclysmSettings& settings = root->AddComponent<CataclysmSettings>();
    settings.sharksCellIsOpen = sharks;
    settings.waveCataclysmIsStart = waves;
    // Taken before the cell is moved into the root below. Moving the unique_ptr leaves the object
    // at the same address, so the pointer stays good, but cell.get() after the move would be null.
    settings.sharksCell = cell.get();
    root->AddChild(std::move(points));
    root->AddChild(std::move(cell));
    return Wrap(std::move(root));
  }
  // The game scene's level manager with the waves manager beside it, and the pool "Waves".
  void Start(std::shared_ptr<Template> layout, float delay = 0.5f) {
    Pool* pool = Pools::Create("Waves", nullptr, nullptr);
    pool->AddTemplate(waveTemplate);
    GameObject& manager = scene().CreateGameObject("LevelManager");
    // Held inactive while the fields are filled in, so activation finds the layouts, template,
    // delay and target count already set.
    manager.SetActive(false);
    LevelManager& levels = manager.AddComponent<LevelManager>();
    // Both entries are the same layout, so either index loads the hazards under test.
    levels.levels = {layout, layout};
    waves = &manager.AddComponent<WavesManager>();
    waves->_waveTemplate = waveTemplate;
    waves->_waveSpawnDelay = delay;
    waves->waveTargertCount = 2;
    manager.SetActive(true);
    // This frame counts towards the times in the tests: 1 + 28 frames is about 0.48 s, still short
    // of a 0.5 s tick.
    RunFrames(1);
  }
  int Sharks() { return static_cast<int>(scene().FindAll<Shark>().size()); }
  int LiveWaves() {
    int n = 0;
    for (Wave* w : scene().FindAll<Wave>())
      if (!w->waveDestroed) ++n;
    return n;
  }

  std::shared_ptr<Template> waveTemplate, sharkTemplate;
  WavesManager* waves = nullptr;
};

TEST_F(CataclysmTest, TheManagerKeepsItsCountOneWaveATick) {
  Start(Layout(false, true));
  EXPECT_TRUE(waves->Enabled());
  ASSERT_EQ(waves->_wavesSpawnPoints.size(), 2u);
  RunFrames(28);  // 0.48 s
  EXPECT_EQ(waves->currentWaves, 0);
  RunFrames(3);  // the first tick at 0.5 s
  EXPECT_EQ(waves->currentWaves, 1);
  RunFrames(30);  // 1.0 s
  EXPECT_EQ(waves->currentWaves, 2);
  RunFrames(30);  // 1.5 s: the count is full, nothing comes
  EXPECT_EQ(waves->currentWaves, 2);
  EXPECT_EQ(LiveWaves(), 2);
  RunFrames(45);  // 2.25 s: the first has begun to sink and no longer counts
  EXPECT_EQ(waves->currentWaves, 1);
  // 155 frames in all, about 2.58 s. The three objects are the sinking first wave, the second from
  // 1.0 s and the new one, of which only the last two count.
  RunFrames(18);  // 2.5 s: its replacement rises while it still sinks
  EXPECT_EQ(waves->currentWaves, 2);
  EXPECT_EQ(scene().FindAll<Wave>().size(), 3u);
  // Every wave starts at one of the spawn points.
  for (Wave* w : scene().FindAll<Wave>()) {
    Vec3 p = w->transform().Position();
    // Height is ignored and 40 units of drift are allowed; the two circles cannot overlap, their
    // centres being 200 apart.
    EXPECT_TRUE(glm::length(Vec2(p.x, p.z)) < 40 || glm::length(Vec2(p.x - 200, p.z)) < 40) << p.x;
  }
  // The development key adds one whatever the count.
  waves->AddWave();
  EXPECT_EQ(waves->currentWaves, 3);
}

// Every rise of a wave: when, and at which spawn point.
struct Rise {
  double at;
  Vec3 where;
};

class WaveMarksTest : public CataclysmTest {
 protected:
  // Runs 12 s of a layout with two spawn points, a wave every 2 s, with or without the marks; the
  // rises seen, and for each the time the mark had stood at its place when it rose.
  std::vector<Rise> Play(bool marks, std::vector<double>* markedFor = nullptr) {
    engine::Random::Seed(7);
    Start(Layout(false, true), 2.f);
    WaveMarks* m = marks ? &waves->gameObject().AddComponent<WaveMarks>() : nullptr;
    std::vector<Rise> rises;
    std::vector<Wave*> seen;
    double markedSince = -1;
    Vec3 markedAt(0);
    for (int frame = 0; frame < 12 * 60; ++frame) {
      RunFrames(1);
      const double now = engine::Time::Now();
      // The pool hands the same waves out again: one counts as new from its first standing frame.
      seen.erase(std::remove_if(seen.begin(), seen.end(),
                                [](Wave* w) { return w->waveDestroed || !w->gameObject().ActiveInHierarchy(); }),
                 seen.end());
      for (Wave* w : scene().FindAll<Wave>()) {
        if (w->waveDestroed || std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
        seen.push_back(w);
        // It has rolled a frame or so since it rose: near enough, with the points 200 apart.
        const Vec3 where = w->transform().Position();
        rises.push_back({now, where});
        if (markedFor) {
          const bool here = markedSince >= 0 && glm::length(Vec2(markedAt.x - where.x, markedAt.z - where.z)) < 1.f;
          markedFor->push_back(here ? now - markedSince : 0);
        }
      }
      if (m) {
        // How long the mark has stood, unmoved, where it is now.
        const Vec3 at = m->MarkPosition();
        if (!m->Showing()) markedSince = -1;
        else if (markedSince < 0 || glm::length(Vec2(at.x - markedAt.x, at.z - markedAt.z)) > 0.05f) markedSince = now;
        markedAt = at;
      }
    }
    return rises;
  }
};

TEST_F(WaveMarksTest, TheMarkStandsWhereAWaveRisesASecondBeforeItRises) {
  std::vector<double> markedFor;
  std::vector<Rise> rises = Play(true, &markedFor);
  ASSERT_GE(rises.size(), 4u) << "a wave every other second";
  bool bothPoints = false;
  for (size_t i = 0; i < rises.size(); ++i) {
    EXPECT_GE(markedFor[i], 1.0) << "wave " << i << " at (" << rises[i].where.x << ", " << rises[i].where.z << "), "
                                 << rises[i].at << " s";
    bothPoints = bothPoints || std::abs(rises[i].where.x - rises[0].where.x) > 100;
  }
  EXPECT_TRUE(bothPoints) << "the run should show rises at both points, or the mark could sit still and pass";
}

// The marks only look: the same seed raises the same waves at the same times and places without them.
TEST_F(WaveMarksTest, MarkingChangesNeitherWhenNorWhereWavesRise) {
  std::vector<Rise> marked = Play(true);
  TearDown();
  SetUp();
  std::vector<Rise> plain = Play(false);
  ASSERT_EQ(marked.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(marked[i].at, plain[i].at, 1e-9) << "wave " << i;
    EXPECT_NEAR(glm::distance(marked[i].where, plain[i].where), 0, 1e-4) << "wave " << i;
  }
}

TEST_F(CataclysmTest, FlagsChooseWavesAndSharksPerLayout) {
  struct Case {
    bool sharks, waves;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string("sharks ") + (c.sharks ? "on" : "off") + ", waves " + (c.waves ? "on" : "off"));
    // The framework has already run SetUp once for this test, so each case tears that world down
    // and builds a fresh one; the last is left for the framework's own TearDown.
    TearDown();
    SetUp();
    Start(Layout(c.sharks, c.waves), 0.2f);
    RunFrames(60 * 3);
    EXPECT_EQ(waves->Enabled(), c.waves);
    EXPECT_EQ(Sharks(), c.sharks ? 1 : 0);
    EXPECT_EQ(scene().FindAll<Wave>().empty(), !c.waves);
  }
}

TEST_F(CataclysmTest, ALevelWithoutSpawnPointsSpawnsNoWaveAndSaysSo) {
  // Drops lines captured earlier, so the count below covers this level alone.
  Log::ClearCaptured();
  Start(Layout(false, true, 0), 0.2f);
  // About one second at a 0.2 s delay gives roughly five ticks, so an error logged on each would
  // fail the count of one.
  RunFrames(60);
  EXPECT_EQ(waves->currentWaves, 0);
  EXPECT_TRUE(scene().FindAll<Wave>().empty());
  int errors = static_cast<int>(std::count_if(Log::Captured().begin(), Log::Captured().end(), [](const LogEntry& e) {
    return e.level == LogLevel::Error && e.text.find("no wave spawn points") != std::string::npos;
  }));
  EXPECT_EQ(errors, 1) << "said once, not at every tick";
}

}  // namespace

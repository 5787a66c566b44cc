// Sharks: where a spawner puts them, how they patrol their loop, the dash after a sighting, the
// vanishing and the respawn two seconds later, and the cells authored without waypoints or spawn
// points, which leave their sharks idle with an error naming each.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/serialize/scene_file.h"
#include "game/cargo/cargo_container.h"
#include "game/hazards/field_of_view.h"
#include "game/hazards/fov_controller.h"
#include "game/hazards/shark.h"
#include "game/hazards/shark_spawner.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using engine::testing::RunFrames;

// Drives sharks through a real scene frame by frame and checks their patrol, attack and respawn by
// position, flags and waypoint index. Each test builds a cell with Spawner, which attaches a
// code-built shark template and scene transforms as spawn points and waypoints. Init must be
// called before SharkOf or ConeOf, because it fills the spawner's list of sharks. After that the
// tests advance time with RunFrames, at a sixtieth of a second per frame, and a Ship placed ahead
// of a cone sets off an attack.
constexpr int kShipLayer = 8;

// A shark template: Shark, FoVController and one cone looking ahead for the ship layer.
std::shared_ptr<Template> SharkTemplate(float speed = 5, float dash = 15) {
  auto root = std::make_unique<GameObject>("Shark");
  Shark& shark = root->AddComponent<Shark>();
  shark.moveSpeed = speed;
  shark.attackMoveSpeed = dash;
  FoVController& controller = root->AddComponent<FoVController>();
  auto cone = std::make_unique<GameObject>("Cone");
  FieldOfView& fov = cone->AddComponent<FieldOfView>();
  fov.viewRadius = 6;
  fov.viewAngle = 40;
  fov.meshResolution = 0.5f;
  // The cone looks for the ship layer alone, and an obstacle mask of zero names no layer, so
  // nothing can block its view.
  fov.targetMask = LayerMask::Of({kShipLayer});
  fov.obstacleMask = LayerMask(0);
  fov.shark = &shark;
  fov.viewMeshFilter = &cone->AddComponent<MeshFilter>();
  controller._fieldOfViews.push_back(&fov);
  // The cone has to be the first child, because ConeOf finds it by child index 0.
  root->AddChild(std::move(cone));
  auto t = std::make_shared<Template>();
  t->SetRoot(std::move(root));
  return t;
}

class SharkTest : public engine::testing::WorldTest {
 protected:
  Transform& Point(const std::string& name, Vec3 at) {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetPosition(at);
    return g.transform();
  }
  // Prepares a cell without starting it: the caller runs Init once any further setup is done.
  // Either list may be empty, which is how the idle cases are made.
  SharkSpawner& Spawner(int count, std::vector<Vec3> spawns, std::vector<Vec3> waypoints, float speed = 5) {
    GameObject& cell = scene().CreateGameObject("SharkCell");
    SharkSpawner& s = cell.AddComponent<SharkSpawner>();
    s.targetSharkCount = count;
    s.sharkTemplate = SharkTemplate(speed);
    for (size_t i = 0; i < spawns.size(); ++i) s.spawnPoints.push_back(&Point("Spawn" + std::to_string(i), spawns[i]));
    for (size_t i = 0; i < waypoints.size(); ++i)
      s.sharkWaypoints.push_back(&Point("Waypoint" + std::to_string(i), waypoints[i]));
    return s;
  }
  static Shark& SharkOf(SharkSpawner& s, size_t i) { return *s.sharks.at(i)->GetComponent<Shark>(); }
  static FieldOfView& ConeOf(Shark& s) {
    return *s.gameObject().transform().GetChild(0)->gameObject().GetComponent<FieldOfView>();
  }
  // The layer makes the ship a target for the cones' mask, and the collider gives physics queries
  // something to hit.
  GameObject& Ship(Vec3 at) {
    GameObject& g = scene().CreateGameObject("Ship");
    g.SetLayer(kShipLayer);
    g.transform().SetPosition(at);
    g.AddComponent<SphereCollider>().SetRadius(0.5f);
    g.AddComponent<CargoContainer>();
    return g;
  }
};

TEST_F(SharkTest, SpawnPointsAreDealtInTurnAndAllHeadForTheFirstWaypoint) {
  SharkSpawner& s = Spawner(5, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {{0, 0, 50}, {50, 0, 50}});
  s.Init();
  ASSERT_EQ(s.sharks.size(), 5u);
  // Five sharks over three points wrap round: shark 3 is back at x 0 and shark 4 at x 10. No frame
  // has run since Init, so the positions can be compared exactly.
  const float expected[] = {0, 10, 20, 0, 10};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(SharkOf(s, i).transform().Position(), Vec3(expected[i], 0, 0)) << i;
    EXPECT_EQ(SharkOf(s, i).TargetIndex(), 0);
    EXPECT_TRUE(SharkOf(s, i).Patrolling());
    EXPECT_EQ(SharkOf(s, i).transform().Rotation(), Quat(1, 0, 0, 0));
  }
  SharkSpawner& none = Spawner(0, {{0, 0, 0}}, {{0, 0, 5}});
  none.Init();
  EXPECT_TRUE(none.sharks.empty());
}

TEST_F(SharkTest, PatrolTakesTheNextWaypointBelowThreeAndLoops) {
  SharkSpawner& s = Spawner(1, {{0, 0, 0}}, {{0, 0, 20}, {20, 0, 20}, {20, 0, 0}}, 10);
  s.Init();
  Shark& shark = SharkOf(s, 0);
  std::vector<int> order;
  float closest = 1e9f;
  for (int f = 0; f < 60 * 12; ++f) {
    // Read before the frame runs, because after a switch this is the waypoint whose distance has
    // to be checked.
    int before = shark.TargetIndex();
    RunFrames(1);
    if (shark.TargetIndex() != before) {
      order.push_back(shark.TargetIndex());
      // It switched the moment it came closer than 3 to the waypoint it was heading for.
      Vec3 w = s.sharkWaypoints[static_cast<size_t>(before)]->Position();
      float d = glm::distance(shark.transform().Position(), w);
      EXPECT_LT(d, 3);
      // At speed 10 a frame covers about 0.167, so a switch in the very frame that crosses 3
      // leaves the distance between roughly 2.83 and 3.
      EXPECT_GT(d, 3 - 10.f / 60 - 1e-3f);
    }
    for (auto& w : s.sharkWaypoints) closest = std::min(closest, glm::distance(shark.transform().Position(), w->Position()));
  }
  // Must stop the test when too few switches happened, as the next line copies four elements.
  ASSERT_GE(order.size(), 4u);
  // The first target is index 0, so the first recorded switch is to 1, and the 0 after 2 shows the
  // wrap.
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
  EXPECT_GT(closest, 1) << "a normal loop never comes within 1 of a waypoint";
  EXPECT_TRUE(shark.Patrolling());
  // It faces where it swims.
  Vec3 heading = shark.transform().Forward();
  Vec3 to = s.sharkWaypoints[static_cast<size_t>(shark.TargetIndex())]->Position() - shark.transform().Position();
  // Both vectors have unit length, so 0.99 allows about 8 degrees between heading and target.
  EXPECT_GT(glm::dot(heading, glm::normalize(to)), 0.99f);
}

TEST_F(SharkTest, WithOneWaypointItSwimsThereAndStops) {
  SharkSpawner& s = Spawner(1, {{0, 0, 0}}, {{0, 0, 10}}, 5);
  s.Init();
  Shark& shark = SharkOf(s, 0);
  // Four seconds at speed 5 is enough for 20 units, twice the way to the waypoint.
  RunFrames(60 * 4);
  EXPECT_FALSE(shark.Patrolling());
  EXPECT_LE(glm::distance(shark.transform().Position(), Vec3(0, 0, 10)), 1.f);
}

TEST_F(SharkTest, ASightingBitesAtOnceThenTheSharkDartsVanishesAndIsBackTwoSecondsLater) {
  Random::Seed(3);
  SharkSpawner& s = Spawner(1, {{0, 0, 0}, {40, 0, 0}, {-40, 0, 0}}, {{0, 0, 30}, {30, 0, 30}}, 2);
  s.Init();
  Shark& shark = SharkOf(s, 0);
  FieldOfView& cone = ConeOf(shark);
  RunFrames(1);
  ASSERT_TRUE(cone.gameObject().ActiveSelf());
  // Five ahead is inside the cone's radius of 6, and the shark faces along z towards its first
  // waypoint.
  GameObject& ship = Ship(shark.transform().Position() + Vec3(0, 0, 5));
  RunFrames(2);  // the next checks see it
  EXPECT_TRUE(shark.Attacking());
  EXPECT_FALSE(cone.gameObject().ActiveSelf()) << "every cone goes off at the sighting";
  // The ship flees faster than the shark: it keeps chasing without seeing it again.
  for (int f = 0; f < 30; ++f) {
    // One unit a frame is 60 a second against a dash of 15, so the gap grows by about 0.75 each
    // frame.
    ship.transform().SetPosition(ship.transform().Position() + Vec3(0, 0, 1));
    RunFrames(1);
  }
  EXPECT_TRUE(shark.Attacking());
  EXPECT_TRUE(shark.gameObject().ActiveSelf());
  // It stops: the shark reaches it and vanishes.
  int frames = 0;
  // The frame limit ends the loop if the shark never vanishes, and the assertion below then fails.
  while (shark.gameObject().ActiveSelf() && frames < 600) {
    RunFrames(1);
    ++frames;
  }
  ASSERT_FALSE(shark.gameObject().ActiveSelf());
  EXPECT_LE(glm::distance(shark.transform().Position(), ship.transform().Position()), 2.1f);
  // Taken while the shark is gone, to show that the respawn resumes the same waypoint instead of
  // starting over.
  int index = shark.TargetIndex();
  ship.SetActive(false);  // out of the way of the next patrol
  RunFrames(119);         // 1.98 s
  EXPECT_FALSE(shark.gameObject().ActiveSelf());
  // Brings the wait to 121 frames, just past the 120 that make two seconds.
  RunFrames(2);
  ASSERT_TRUE(shark.gameObject().ActiveSelf());
  EXPECT_TRUE(shark.Patrolling());
  EXPECT_FALSE(shark.Attacking());
  EXPECT_TRUE(cone.gameObject().ActiveSelf()) << "the cones are on again";
  EXPECT_EQ(shark.TargetIndex(), index);
  Vec3 p = shark.transform().Position();
  // Any spawn point will do. The margin is two frames of swimming at patrol speed 2, about 0.067,
  // since the shark may have moved on since it came back.
  bool atASpawn = std::any_of(s.spawnPoints.begin(), s.spawnPoints.end(),
                              [&](const Ref<Transform>& t) { return glm::distance(t->Position(), p) < 2.f / 60 * 2 + 1e-3f; });
  EXPECT_TRUE(atASpawn) << p.x << " " << p.z;
}

TEST_F(SharkTest, DeactivatingTheSpawnerInThoseTwoSecondsCancelsTheRespawn) {
  SharkSpawner& s = Spawner(1, {{0, 0, 0}}, {{0, 0, 30}}, 1);
  s.Init();
  Shark& shark = SharkOf(s, 0);
  Ship(Vec3(0, 0, 3));
  // One second is ample to sight a ship 3 away and reach it at 15 a second, yet too short for the
  // two-second respawn.
  RunFrames(60);
  ASSERT_FALSE(shark.gameObject().ActiveSelf());
  s.gameObject().SetActive(false);
  // Three more seconds outlast what was left of the delay, so a respawn still pending would show.
  RunFrames(60 * 3);
  EXPECT_FALSE(shark.gameObject().ActiveSelf());
}

// Cells authored without waypoints or spawn points: idle sharks (no patrol, cones off, nothing
// read outside the lists) and an error naming each shark.
TEST_F(SharkTest, MissingWaypointsOrSpawnPointsLeaveTheSharksIdleWithAnError) {
  struct Case {
    const char* name;
    std::vector<Vec3> spawns, waypoints;
    const char* error;
  };
  const Case cases[] = {
      {"no waypoints", {{5, 0, 5}}, {}, "has no waypoints"},
      {"no spawn points", {}, {{0, 0, 10}}, "has no spawn point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives each case an empty world. The fixture is already set up on entry, so tearing down
    // first keeps the calls paired, and the last SetUp is matched by the framework's own TearDown.
    TearDown();
    SetUp();
    // Without this, errors from the previous case could satisfy the search below.
    Log::ClearCaptured();
    SharkSpawner& s = Spawner(2, c.spawns, c.waypoints);
    s.Init();
    ASSERT_EQ(s.sharks.size(), 2u);
    // Three ahead is within the cones' reach, so a cone left on would start an attack and fail the
    // checks.
    Ship(SharkOf(s, 0).transform().Position() + Vec3(0, 0, 3));  // in front of the cones
    RunFrames(30);
    for (size_t i = 0; i < 2; ++i) {
      Shark& shark = SharkOf(s, i);
      EXPECT_TRUE(shark.Idle());
      EXPECT_FALSE(shark.Patrolling());
      EXPECT_FALSE(shark.Attacking());
      EXPECT_FALSE(ConeOf(shark).gameObject().ActiveSelf());
      std::string path = shark.gameObject().Path();
      bool named = std::any_of(Log::Captured().begin(), Log::Captured().end(), [&](const LogEntry& e) {
        // Level, path and message must all match in one entry, so an error about the other shark
        // does not count.
        return e.level == LogLevel::Error && e.text.find(path) != std::string::npos && e.text.find(c.error) != std::string::npos;
      });
      EXPECT_TRUE(named) << path;
    }
  }
}

}  // namespace

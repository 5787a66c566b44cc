// Navigation as the game uses it: a ship sailing around an island to a dock, an agent switched off and
// on half-way, destinations it cannot reach, scenes with nothing to walk on, and the bake's timing.
//
// Sections: sailing · destinations it cannot reach · nothing to walk on · when it bakes · debug
// drawing data · bad settings.
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/serialize/scene_file.h"
#include "support/world.h"

#include <DetourNavMesh.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

// Drives small scenes at 60 frames a second and checks where agents come to rest, what a bake logs
// and which bytes a mesh holds. Surfaces, obstacles and agents go into the fixture's scene, and
// the navigation world turns them into a mesh at the next frame's update, or at once through an
// explicit Bake. The tests then step frames until a condition holds and compare positions worked
// out from the layout's sizes. The last two tests use no scene: they hand triangles straight to
// NavMeshBuilder. They share its static state (remembered bakes, folder, counters), so they clear
// the memory before measuring and again when done.
constexpr float kFrame = 1.f / 60;

// Distance across the water only: y is dropped, so a base offset or a snap in height does not
// count as travel or as a miss.
float Flat(const Vec3& a, const Vec3& b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// The helpers return references into the current scene, which is why the table-driven tests call
// them again after each ResetWorld instead of keeping an agent or surface from one case to the
// next.
class NavTest : public testing::WorldTest {
 public:  // the case tables' builders call the helpers
  // A square of sea `size` units across at height `y`, for ships of radius 1.
  NavSurface& Sea(float size = 100, float y = 0, const std::string& type = "") {
    GameObject& g = scene().CreateGameObject("Sea");
    g.transform().SetPosition(Vec3(0, y, 0));
    auto& s = g.AddComponent<NavSurface>();
    s.SetAgentType(type);
    s.SetSize(Vec2(size, size));
    NavBuildSettings b;
    // Expected positions rest on this radius: walkable water ends one unit inside the sea's edge
    // (50 - 1 = 49 at the default size) and one unit away from an obstacle's sides.
    b.agentRadius = 1;
    b.agentHeight = 2;
    s.SetSettings(b);
    return s;
  }
  // A static box that navigation keeps clear of: half of it under water, half above.
  GameObject& Island(const std::string& name, Vec3 center, Vec3 size) {
    GameObject& g = scene().CreateGameObject(name);
    g.transform().SetPosition(center);
    g.AddComponent<BoxCollider>().SetSize(size);
    g.AddComponent<NavObstacle>();
    return g;
  }
  // With acceleration 16, the default speed of 8 is reached in half a second. A stopping distance
  // of 0 makes the ship come to rest on the destination itself.
  NavAgent& Ship(Vec3 pos, float speed = 8, float stopping = 0) {
    GameObject& g = scene().CreateGameObject("Ship");
    g.transform().SetPosition(pos);
    auto& a = g.AddComponent<NavAgent>();
    a.SetSpeed(speed);
    a.SetAcceleration(16);
    a.SetAngularSpeed(360);
    a.SetStoppingDistance(stopping);
    return a;
  }
  NavWorld& World() { return scene().System<NavWorld>(); }
  // Runs frames until `done` holds or `seconds` pass; calls `each` after every frame.
  static bool RunUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    // A frame always runs before `done` is asked, so the zero velocity of an agent that has not
    // started yet cannot end the wait. `each` runs before `done` too, so the condition sees what
    // `each` has just updated.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      testing::RunFrames(1, kFrame);
      if (each) each();
      if (done()) return true;
    }
    return false;
  }
};

// Tests the box's footprint from above, grown by `margin` on each side; height is ignored. For a
// box 30 wide at the origin and a margin of 0.5, x counts as inside while it is between -15.5 and
// 15.5.
bool InsideBox(const Vec3& p, const Vec3& center, const Vec3& size, float margin) {
  return std::abs(p.x - center.x) < size.x / 2 + margin && std::abs(p.z - center.z) < size.z / 2 + margin;
}

// ---- sailing -------------------------------------------------------------------------------------

TEST_F(NavTest, ShipSailsAroundAnIslandToTheDockAndStopsWithinItsStoppingDistance) {
  Sea();
  // Covers x from -15 to 15 and z from -8 to 8, so the straight line from the ship at z = -30 to
  // the dock at z = 30 runs through its middle.
  const Vec3 islandAt(0, 0, 0), islandSize(30, 6, 16);
  Island("Island", islandAt, islandSize);
  NavAgent& ship = Ship(Vec3(0, 0, -30), 8, 1.5f);
  ship.SetBaseOffset(0.5f);
  // The dock is behind the island; the game asks for it at a height of 0.5.
  const Vec3 dock(0, 0.5f, 30);
  ASSERT_TRUE(ship.SetDestination(dock));

  Transform& t = ship.transform();
  float widest = 0, fastest = 0;
  Vec3 last = t.Position();
  bool touchedIsland = false;
  // Arrival needs both conditions: near the dock but still braking is not enough, and neither is
  // standing still somewhere else. The distance is in three dimensions, so the ship must also ride
  // at the dock's height of 0.5.
  bool arrived = RunUntil(
      30, [&] { return glm::distance(t.Position(), dock) < ship.StoppingDistance() && ship.Velocity() == Vec3(0); },
      [&] {
        Vec3 p = t.Position();
        // Once true it stays true, so a single frame inside the island fails the test even if the
        // ship leaves again.
        touchedIsland = touchedIsland || InsideBox(p, islandAt, islandSize, 0.5f);  // radius 1, less a voxel's slack
        widest = std::max(widest, std::abs(p.x));
        // Measured from the positions rather than read from Velocity(), so a jump along the path
        // would show up as excess speed. The limit below is 8.08, 1% over the set speed to allow
        // for rounding.
        fastest = std::max(fastest, Flat(p, last) / kFrame);
        last = p;
      });
  ASSERT_TRUE(arrived) << "ship at " << t.Position().x << ", " << t.Position().z;
  EXPECT_FALSE(touchedIsland);
  EXPECT_GT(widest, islandSize.x / 2) << "it went round the island, not through it";
  EXPECT_LE(fastest, 8 * 1.01f);
  EXPECT_EQ(ship.PathStatus(), NavPathStatus::Complete);
  EXPECT_LT(ship.RemainingDistance(), 1.5f);
  EXPECT_NEAR(t.Position().y, 0.5f, 0.01f) << "mesh height plus the base offset";

  // Arrived, it stays put.
  Vec3 rest = t.Position();
  testing::RunFrames(60, kFrame);
  EXPECT_EQ(t.Position(), rest);
}

// Speed and heading build up independently: the agent gains speed from the first frame although it
// still faces +z and its way leads along +x.
TEST_F(NavTest, AgentSpeedsUpAtItsAccelerationAndTurnsAtItsAngularSpeed) {
  Sea();
  NavAgent& a = Ship(Vec3(0, 0, 0), 6, 0);
  a.SetAcceleration(3);
  a.SetAngularSpeed(90);
  a.transform().SetEulerAngles(Vec3(0, 0, 0));  // heading +z
  a.SetDestination(Vec3(30, 0, 0));             // due +x: a quarter turn
  testing::RunFrames(1, kFrame);
  // One frame gives 3 / 60 = 0.05 units/s of speed, and in the heading check below 90 / 60 = 1.5
  // degrees of turn.
  EXPECT_NEAR(glm::length(a.Velocity()), 3 * kFrame, 1e-4f);
  float heading = a.transform().EulerAngles().y;
  EXPECT_NEAR(heading, 90 * kFrame, 0.01f);
  // Together with the first frame this makes 60, exactly one second. The speed is then 3, still
  // under the maximum of 6, so the check sees the ramp and not the cap.
  testing::RunFrames(59, kFrame);
  EXPECT_NEAR(a.transform().EulerAngles().y, 90, 0.5f) << "a quarter turn in a second";
  EXPECT_NEAR(glm::length(a.Velocity()), 3, 0.01f) << "one second at 3 units/s²";
  // Top speed comes after 2 seconds and 6 units, so 10 seconds leave ample time for the 30 units
  // and the braking.
  RunUntil(10, [&] { return a.Velocity() == Vec3(0); });
  EXPECT_NEAR(Flat(a.transform().Position(), Vec3(30, 0, 0)), 0, 0.05f) << "braked onto the destination";
}

TEST_F(NavTest, AgentSwitchedOffHalfWayStopsThereAndGoesOnWhenSwitchedOn) {
  Sea();
  NavAgent& a = Ship(Vec3(-40, 0, 0), 8, 0.5f);
  const Vec3 goal(40, 0, 0);
  a.SetDestination(goal);
  Transform& t = a.transform();
  // Forty units at speed 8 take a little over 5 seconds, so the ship is in mid-voyage at full
  // speed when it is switched off.
  ASSERT_TRUE(RunUntil(10, [&] { return t.Position().x > 0; }));

  a.SetEnabled(false);
  const Vec3 stoppedAt = t.Position();
  testing::RunFrames(60, kFrame);
  EXPECT_EQ(t.Position(), stoppedAt) << "off: it stays where it was";
  EXPECT_FALSE(a.IsOnNavMesh());
  EXPECT_EQ(a.Velocity(), Vec3(0));
  EXPECT_EQ(a.Destination(), goal) << "the destination is kept";

  // Lifted off the water and pushed past the sea's edge while off: on again, it snaps back.
  t.SetPosition(Vec3(stoppedAt.x, 3, 60));
  // No frame runs between this call and the checks, so enabling must itself put the agent on the
  // mesh and find the path to the kept destination.
  a.SetEnabled(true);
  EXPECT_TRUE(a.IsOnNavMesh());
  EXPECT_NEAR(t.Position().y, 0, 0.01f);
  EXPECT_NEAR(t.Position().z, 49, 0.3f) << "the sea's edge less the ship's radius";
  EXPECT_NEAR(t.Position().x, stoppedAt.x, 0.3f);
  EXPECT_EQ(a.PathStatus(), NavPathStatus::Complete);

  // HasPath is asked as well, so that an agent standing still for want of a path does not pass for
  // one that has arrived.
  ASSERT_TRUE(RunUntil(15, [&] { return a.Velocity() == Vec3(0) && a.HasPath(); }));
  EXPECT_LT(glm::distance(t.Position(), goal), 0.5f);
}

TEST_F(NavTest, WhileOnTheAgentOwnsItsPositionAndOnlyWarpMovesIt) {
  Sea();
  NavAgent& a = Ship(Vec3(-40, 0, -20), 8, 0);
  // A rigid body with velocity left over from steering, as the ship has when it is handed to the agent.
  auto& body = a.gameObject().AddComponent<Rigidbody>();
  body.SetUseGravity(false);
  // Left to itself this velocity would move the ship 6 / 60 = 0.1 units in z each frame, 18 units
  // over the loop below; the loop allows a thousandth of a unit.
  body.SetVelocity(Vec3(0, 0, 6));
  a.SetDestination(Vec3(40, 0, -20));
  Transform& t = a.transform();
  // Three seconds cover about 22 of the 80 units, so the ship is still under way when it is pushed
  // and later warped.
  for (int i = 0; i < 180; ++i) {
    testing::RunFrames(1, kFrame);
    ASSERT_NEAR(t.Position().z, -20, 1e-3f) << "the body's velocity does not carry it off its path";
  }

  Vec3 before = t.Position();
  // Setting the transform directly does not relocate an enabled agent: the next frame writes the
  // agent's own position back, advanced by that frame's travel, which is why x must still have
  // grown.
  t.SetPosition(before + Vec3(0, 0, 15));  // a push from outside
  testing::RunFrames(1, kFrame);
  EXPECT_NEAR(t.Position().z, -20, 1e-3f) << "put back on its path";
  EXPECT_GT(t.Position().x, before.x);

  // Warp is the accepted way to move a running agent. It returns whether it succeeded and takes
  // effect at once, since the position is checked before another frame runs, and the destination
  // set earlier stays in force.
  ASSERT_TRUE(a.Warp(Vec3(0, 5, 20)));
  EXPECT_NEAR(glm::distance(t.Position(), Vec3(0, 0, 20)), 0, 0.01f) << "snapped down onto the water";
  ASSERT_TRUE(RunUntil(15, [&] { return a.Velocity() == Vec3(0); }));
  EXPECT_LT(Flat(t.Position(), Vec3(40, 0, -20)), 0.05f) << "and it goes on from where it was warped";
}

// ---- destinations it cannot reach ----------------------------------------------------------------

// Each case builds obstacles on a 100-unit sea, sends a ship from (-30, 0, 0) and says where it must
// come to rest: the nearest place it can reach.
struct UnreachableCase {
  const char* name;
  // Receives the fixture, because the table's lambdas capture nothing and still have to call
  // Island.
  std::function<void(NavTest&)> build;
  Vec3 destination;
  // Complete when the destination is moved to the nearest point of the mesh and that point can be
  // reached; Partial when the destination lies on the mesh but in water cut off from the ship.
  NavPathStatus status;
  Vec3 expectedEnd;  // where it comes to rest, within `tolerance` units across
  float tolerance;
};

TEST_F(NavTest, DestinationOffTheMeshOrUnreachableTakesItToTheNearestReachablePlace) {
  // In the first case the island spans x from 15 to 25, and the radius pushes its shores out to 14
  // and 26. From x = 17 the near shore is 3 units away and the far one 9, so the ship rests at 14.
  std::vector<UnreachableCase> cases = {
      {"inside an island: the shore facing it", [](NavTest& t) { t.Island("Island", Vec3(20, 0, 0), Vec3(10, 6, 40)); },
       Vec3(17, 0, 0), NavPathStatus::Complete, Vec3(14, 0, 0), 0.6f},
      {"beyond the sea's edge: the edge", [](NavTest&) {}, Vec3(-30, 0, 80), NavPathStatus::Complete, Vec3(-30, 0, 49), 0.6f},
      {"in a walled lagoon: outside the wall nearest to it",
       [](NavTest& t) {
         // A ring of four walls around (25, 0) with open water inside.
         t.Island("North", Vec3(25, 0, 10), Vec3(22, 6, 2));
         t.Island("South", Vec3(25, 0, -10), Vec3(22, 6, 2));
         // The walls overlap at the corners: this one spans z from -11 to 11, and the north and
         // south walls reach out to x = 14, its outer face, so no gap opens. The water inside
         // starts at 16 + 1 = 17, which puts the destination at x = 18 on the mesh but out of
         // reach; outside, the nearest water is at 14 - 1 = 13.
         t.Island("West", Vec3(15, 0, 0), Vec3(2, 6, 22));
         t.Island("East", Vec3(35, 0, 0), Vec3(2, 6, 22));
       },
       Vec3(18, 0, 0), NavPathStatus::Partial, Vec3(13, 0, 0), 0.8f},
  };
  for (const UnreachableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run in one test, so without the reset the obstacles and ships of the earlier ones
    // would still be there.
    testing::ResetWorld();
    Sea();
    c.build(*this);
    NavAgent& a = Ship(Vec3(-30, 0, 0), 10, 0);
    a.SetDestination(c.destination);
    ASSERT_TRUE(RunUntil(20, [&] { return a.Velocity() == Vec3(0) && a.HasPath(); }));
    EXPECT_EQ(a.PathStatus(), c.status);
    EXPECT_LT(Flat(a.transform().Position(), c.expectedEnd), c.tolerance)
        << "rests at " << a.transform().Position().x << ", " << a.transform().Position().z;
    EXPECT_EQ(a.Destination(), c.destination) << "the destination reads as asked";
    // The end of the path is where the ship really goes, while Destination() keeps what was asked
    // for; the two differ in each of these cases.
    EXPECT_LT(Flat(a.PathEnd(), a.transform().Position()), 0.05f);
  }
}

// ---- nothing to walk on --------------------------------------------------------------------------

struct NoAreaCase {
  const char* name;
  std::function<void(NavTest&)> build;
  const char* alsoLogged;  // a warning that must come with the error, or null
};

TEST_F(NavTest, BakeWithNoWalkableAreaLogsAnErrorNamingTheSceneAndLeavesAgentsWhereTheyAre) {
  std::vector<NoAreaCase> cases = {
      {"no surface at all", [](NavTest&) {}, nullptr},
      {"a surface of zero size", [](NavTest& t) { t.Sea().SetSize(Vec2(0, 50)); },
       "NavSurface on 'Sea': size (0, 50) has no area"},
      {"a surface of negative size", [](NavTest& t) { t.Sea().SetSize(Vec2(-5, -5)); },
       "NavSurface on 'Sea': size (-5, -5) has no area"},
      {"a surface wholly under an obstacle",
       [](NavTest& t) {
         // The sea reaches 10 units from the centre and the rock 15, so no strip of water remains
         // around it.
         t.Sea(20);
         t.Island("Rock", Vec3(0), Vec3(30, 4, 30));
       },
       nullptr},
      {"a surface steeper than the agents can climb", [](NavTest& t) { t.Sea().transform().SetEulerAngles(Vec3(60, 0, 0)); },
       nullptr},
      {"a surface of another agent type", [](NavTest& t) { t.Sea(100, 0, "Bot"); }, nullptr},
  };
  for (const NoAreaCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetWorld();
    scene().SetName("Harbor");
    // Declared inside the loop, so each case counts its own messages from zero, and before the
    // build, so that nothing logged while building is missed.
    LogCapture log;
    c.build(*this);
    // Placed a unit above the water: an agent that was snapped to some surface would change
    // height, and the exact comparison below would notice.
    NavAgent& a = Ship(Vec3(3, 1, 4));
    a.SetDestination(Vec3(30, 0, 30));
    // Thirty frames give the bake thirty chances to repeat its error; the count below must still
    // be one.
    testing::RunFrames(30, kFrame);
    EXPECT_EQ(a.transform().Position(), Vec3(3, 1, 4));
    EXPECT_FALSE(a.IsOnNavMesh());
    EXPECT_FALSE(a.HasPath());
    EXPECT_EQ(a.PathStatus(), NavPathStatus::Invalid);
    // Infinity rather than zero, so that code comparing the remaining distance with a stopping
    // distance does not take an agent without a path for one that has arrived.
    EXPECT_TRUE(std::isinf(a.RemainingDistance()));
    EXPECT_EQ(World().Mesh(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "once, not every frame";
    EXPECT_TRUE(log.Contains("Navigation bake in scene 'Harbor' found no walkable area for agent type 'default'"));
    if (c.alsoLogged) {
      EXPECT_TRUE(log.Contains(c.alsoLogged));
    }
  }
}

TEST_F(NavTest, ExplicitBakeOfAnEmptySceneFailsWithTheError) {
  scene().SetName("Empty");
  LogCapture log;
  EXPECT_FALSE(World().Bake());
  EXPECT_TRUE(log.Contains("Navigation bake in scene 'Empty' found no walkable area"));
}

// ---- when it bakes -------------------------------------------------------------------------------

TEST_F(NavTest, LayoutBuiltInOneGoBakesOnceAndAnObstacleRemovedLaterOpensTheWay) {
  // A level layout: sea, a wall across it with no way round, and a ship, all built in one go.
  scene().BeginBuild();
  Sea(60);
  // The wall reaches z = 35 on both sides while the sea ends at 30, so the two halves of the sea
  // are not connected.
  GameObject& gate = Island("Gate", Vec3(0, 0, 0), Vec3(4, 6, 70));
  NavAgent& a = Ship(Vec3(-20, 0, 0), 10, 0);
  // Asked for before any mesh exists. The request is held as pending and answered in the frame
  // that bakes.
  a.SetDestination(Vec3(20, 0, 0));
  scene().EndBuild();
  EXPECT_EQ(World().BakeCount(), 0) << "it bakes at the frame's navigation update";
  EXPECT_TRUE(a.PathPending());
  testing::RunFrames(1, kFrame);
  EXPECT_EQ(World().BakeCount(), 1);
  EXPECT_EQ(a.PathStatus(), NavPathStatus::Partial);
  testing::RunFrames(60, kFrame);
  EXPECT_EQ(World().BakeCount(), 1) << "nothing changed, nothing bakes";

  // Switching the obstacle's object off is enough to cause a new bake in the next frame, and the
  // ship's path is found again on the new mesh without another SetDestination.
  gate.SetActive(false);  // the gate opens
  testing::RunFrames(1, kFrame);
  EXPECT_EQ(World().BakeCount(), 2);
  EXPECT_EQ(a.PathStatus(), NavPathStatus::Complete);
  ASSERT_TRUE(RunUntil(10, [&] { return a.Velocity() == Vec3(0); }));
  EXPECT_LT(Flat(a.transform().Position(), Vec3(20, 0, 0)), 0.05f);
}

TEST_F(NavTest, LevelLayoutFromAFileBakesWhenInstantiatedAndItsShipSailsRound) {
  std::vector<ContentError> errors;
  auto roots = SceneFile::ReadText(R"({"objects": [{"name": "Level", "children": [
      {"name": "Sea", "components": [{"type": "NavSurface", "size": [120, 120], "agentRadius": 1}]},
      {"name": "Island", "position": [0, 0, 0], "components": [
        {"type": "BoxCollider", "size": [40, 8, 10]}, {"type": "NavObstacle"}]},
      {"name": "Ship", "position": [0, 0, -30], "components": [
        {"type": "NavAgent", "speed": 10, "acceleration": 20, "stoppingDistance": 1, "baseOffset": 0.5}]}
    ]}]})",
                                   "Levels/Level1.json", errors);
  // The message after << is evaluated only if the assertion fails, so errors[0] is not touched
  // when the list is empty.
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  ASSERT_EQ(roots.size(), 1u);
  GameObject& level = Instantiate(*roots[0]);
  NavAgent* ship = level.transform().Find("Ship")->gameObject().GetComponent<NavAgent>();
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->BaseOffset(), 0.5f);
  EXPECT_EQ(ship->StoppingDistance(), 1.f);
  ship->SetDestination(Vec3(0, 0.5f, 30));
  // Instantiating the layout and setting a destination only schedule work; the bake waits for the
  // next frame.
  EXPECT_EQ(World().BakeCount(), 0);

  testing::RunFrames(1, kFrame);
  EXPECT_EQ(World().BakeCount(), 1);
  // The island is 10 deep, so with the ship's radius the nearest water is 5 + 1 = 6 units from its
  // centre, beyond the search distance of 3.
  EXPECT_FALSE(World().SamplePosition("", Vec3(0, 0, 0), 3, nullptr)) << "no water inside the island";
  EXPECT_NEAR(ship->transform().Position().y, 0.5f, 0.01f);
  Transform& t = ship->transform();
  // The ASSERT in the per-frame lambda returns from that lambda only; the test is marked as
  // failed, but RunUntil goes on stepping.
  ASSERT_TRUE(RunUntil(
      20, [&] { return ship->Velocity() == Vec3(0); },
      [&] { ASSERT_FALSE(InsideBox(t.Position(), Vec3(0), Vec3(40, 8, 10), 0.5f)); }));
  EXPECT_LT(glm::distance(t.Position(), Vec3(0, 0.5f, 30)), 1.f);
}

TEST_F(NavTest, ShipsAndBotsWalkTheirOwnMeshes) {
  Sea(100, 0, "Ship");
  // A quay beside the sea, two units up, for bots of radius 0.3.
  GameObject& quay = scene().CreateGameObject("Quay");
  quay.transform().SetPosition(Vec3(0, 2, 60));
  auto& q = quay.AddComponent<NavSurface>();
  q.SetAgentType("Bot");
  q.SetSize(Vec2(40, 10));
  NavBuildSettings bot;
  bot.agentRadius = 0.3f;
  q.SetSettings(bot);

  NavAgent& ship = Ship(Vec3(0, 0, 40));
  ship.SetAgentType("Ship");
  GameObject& b = scene().CreateGameObject("Bot");
  // The sea lies right under the bot, yet it belongs to the other agent type. The bot has to be
  // placed on the nearest point of its own mesh: the quay starts at 60 - 5 = 55, plus the radius
  // 0.3 gives z = 55.3.
  b.transform().SetPosition(Vec3(5, 0, 40));  // on the water: it must go to its quay
  auto& walker = b.AddComponent<NavAgent>();
  walker.SetAgentType("Bot");
  testing::RunFrames(1, kFrame);

  ASSERT_NE(World().Mesh("Ship"), nullptr);
  ASSERT_NE(World().Mesh("Bot"), nullptr);
  EXPECT_NEAR(World().Mesh("Bot")->Settings().agentRadius, 0.3f, 1e-6f);
  EXPECT_NEAR(ship.transform().Position().y, 0, 0.01f);
  EXPECT_NEAR(Flat(ship.transform().Position(), Vec3(0, 0, 40)), 0, 0.01f);
  EXPECT_NEAR(b.transform().Position().y, 2, 0.02f);
  EXPECT_NEAR(b.transform().Position().z, 55.3f, 0.2f) << "the quay's near edge less the bot's radius";
}

// One obstacle on the parent gathers the colliders of its children, and each child differs from
// the first in a single property, so a wrong answer points to the rule that broke.
TEST_F(NavTest, ObstacleTakesItsStaticCollidersButNotTriggersBodiesOrDisabledOnes) {
  Sea();
  GameObject& port = scene().CreateGameObject("Port");
  port.AddComponent<NavObstacle>();
  struct Part {
    const char* name;
    Vec3 at;
    std::function<void(GameObject&)> setup;
    bool blocks;
  };
  // The parts stand 20 units apart and are 8 wide, so a sample taken at one centre cannot be
  // answered by the blocked area of another.
  std::vector<Part> parts = {
      {"Quay", Vec3(-30, 0, 0), [](GameObject&) {}, true},
      {"DockTrigger", Vec3(-10, 0, 0), [](GameObject& g) { g.GetComponent<BoxCollider>()->SetIsTrigger(true); }, false},
      {"Boat", Vec3(10, 0, 0), [](GameObject& g) { g.AddComponent<Rigidbody>().SetUseGravity(false); }, false},
      {"Disabled", Vec3(30, 0, 0), [](GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(false); }, false},
  };
  for (const Part& p : parts) {
    GameObject& g = scene().CreateGameObject(p.name, &port.transform());
    g.transform().SetPosition(p.at);
    g.AddComponent<BoxCollider>().SetSize(Vec3(8, 4, 8));
    // Must come after the collider is added, because two of the setups fetch it to change it.
    p.setup(g);
  }
  ASSERT_TRUE(World().Bake());
  for (const Part& p : parts) {
    SCOPED_TRACE(p.name);
    // A blocking box keeps the mesh 4 + 1 = 5 units from its centre, so a search of 1 unit finds
    // nothing there; where the part does not block, the water runs on underneath.
    EXPECT_EQ(World().SamplePosition("", p.at, 1, nullptr), !p.blocks);
  }
  // The port object has no collider of its own, so without its children the obstacle contributes
  // no shape and the quay's spot becomes water after the next bake.
  port.GetComponent<NavObstacle>()->SetIncludeChildren(false);
  ASSERT_TRUE(World().Bake());
  EXPECT_TRUE(World().SamplePosition("", parts[0].at, 1, nullptr)) << "without children the port has nothing";
}

// ---- debug drawing data --------------------------------------------------------------------------

TEST_F(NavTest, MeshPolygonsCoverTheSeaAndLeaveTheIslandOut) {
  Sea();
  Island("Island", Vec3(10, 0, -5), Vec3(20, 6, 10));
  ASSERT_TRUE(World().Bake());
  const NavMesh* mesh = World().Mesh();
  ASSERT_NE(mesh, nullptr);
  auto polygons = mesh->Polygons();
  ASSERT_EQ(static_cast<int>(polygons.size()), mesh->PolygonCount());
  double area = 0;
  for (auto& loop : polygons) {
    ASSERT_GE(loop.size(), 3u);
    // Shoelace formula in the xz plane, with the modulo closing the loop from the last corner to
    // the first. The sign depends on the winding, hence the abs() below; polygons wound in
    // different directions would cancel out and miss the expected area.
    for (size_t i = 0; i < loop.size(); ++i) {
      const Vec3& p = loop[i];
      const Vec3& q = loop[(i + 1) % loop.size()];
      area += 0.5 * (static_cast<double>(p.z) * q.x - static_cast<double>(p.x) * q.z);
      EXPECT_FALSE(InsideBox(p, Vec3(10, 0, -5), Vec3(20, 6, 10), 0.5f));
      EXPECT_NEAR(p.y, 0, 0.01f);
    }
  }
  // The sea less its 1-unit rim, less the island grown by the radius (corners rounded).
  double expected = 98.0 * 98.0 - 22.0 * 12.0;
  EXPECT_NEAR(std::abs(area), expected, expected * 0.02);
  // The drawing form has three indices for each triangle and one entry in `polygons` per triangle,
  // and each index must fall inside the vertex list.
  NavMeshTriangulation tri = mesh->Triangulation();
  ASSERT_EQ(tri.indices.size() % 3, 0u);
  EXPECT_EQ(tri.polygons.size(), tri.indices.size() / 3);
  for (uint32_t i : tri.indices) EXPECT_LT(i, tri.vertices.size());
}

TEST_F(NavTest, AgentChasingATargetThatMovesEveryFrameCatchesItBehindAnIsland) {
  Sea();
  Island("Island", Vec3(0), Vec3(30, 6, 10));
  NavAgent& a = Ship(Vec3(0, 0, -30), 8, 0);
  Vec3 target(-20, 0, 30);
  // The target needs 40 / 2 = 20 seconds to reach x = 20, so the catch can only count after about
  // 600 new destinations; replanning every frame must not keep the ship from making headway.
  ASSERT_TRUE(RunUntil(
      30, [&] { return target.x >= 20 && glm::distance(a.transform().Position(), target) < 0.1f; },
      [&] {
        // The clamp makes x end at exactly 20, which the condition above waits for.
        target.x = std::min(20.f, target.x + 2 * kFrame);  // the chased one wanders along the far shore
        a.SetDestination(target);
      }));
  EXPECT_EQ(a.PathStatus(), NavPathStatus::Complete);
}

// ---- bad settings --------------------------------------------------------------------------------

TEST_F(NavTest, NegativeAgentSettingsAreReadAsZeroWithAWarningAndNonPointsAreRefused) {
  Sea();
  LogCapture log;
  NavAgent& a = Ship(Vec3(0, 0, 0));
  a.SetSpeed(-4);
  // A refused destination returns false and leaves the agent without one, so a NaN never becomes
  // something to steer towards.
  EXPECT_FALSE(a.SetDestination(Vec3(NAN, 0, 0)));
  EXPECT_FALSE(a.HasDestination());
  EXPECT_TRUE(a.SetDestination(Vec3(20, 0, 0)));
  // Half a second of frames, enough to show that the warning about the speed is given once and not
  // for every frame in which the speed is used.
  testing::RunFrames(30, kFrame);
  EXPECT_NEAR(Flat(a.transform().Position(), Vec3(0)), 0, 1e-4f) << "speed 0: it stays";
  EXPECT_TRUE(log.Contains("NavAgent on 'Ship': speed -4 is not a size; using 0"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "the NaN destination, then the speed once";
}

TEST_F(NavTest, BadSurfaceSettingsAreReplacedWithAWarningNamingTheSurface) {
  scene().SetName("Harbor");
  NavSurface& sea = Sea();
  NavBuildSettings b = sea.Settings();
  b.agentRadius = -2;
  b.agentHeight = 0;
  sea.SetSettings(b);
  // Capturing starts after SetSettings, so the warnings expected below have to come from the bake,
  // which is where the values are checked.
  LogCapture log;
  ASSERT_TRUE(World().Bake());
  EXPECT_TRUE(
      log.Contains("Navigation bake of agent type 'default' in scene 'Harbor' (settings of NavSurface on 'Sea'): "
                   "agentRadius -2 is not a size; using 0"));
  EXPECT_TRUE(log.Contains("agentHeight 0 clamped to 0.01"));
  // The mesh keeps the corrected settings, not the ones given to the surface.
  EXPECT_NEAR(World().Mesh()->Settings().agentRadius, 0, 1e-6f);
}

// A square sea with one box rock at x = rockX.
NavBuildInput RockInput(float rockX) {
  NavBuildInput in;
  in.AddWalkableQuad(Vec3(-40, 0, -40), Vec3(-40, 0, 40), Vec3(40, 0, 40), Vec3(40, 0, -40));
  std::vector<Vec3> v;
  std::vector<uint32_t> idx;
  // The bits of k pick the corner: bit 0 the x side, bit 1 top or bottom, bit 2 the z side. For
  // example k = 5 gives (rockX + 4, -1, 4).
  for (int k = 0; k < 8; ++k) v.push_back(Vec3(rockX + (k & 1 ? 4 : -4), k & 2 ? 3.f : -1.f, k & 4 ? 4.f : -4.f));
  // Twelve triangles, two for each face of the box, indexing the corners by the bit pattern above.
  for (uint32_t t : {0u, 1u, 3u, 0u, 3u, 2u, 4u, 6u, 7u, 4u, 7u, 5u, 0u, 4u, 5u, 0u, 5u, 1u,
                     2u, 3u, 7u, 2u, 7u, 6u, 0u, 2u, 6u, 0u, 6u, 4u, 1u, 5u, 7u, 1u, 7u, 3u})
    idx.push_back(t);
  in.AddObstacleTriangles(v, idx);
  return in;
}

// Tile for tile the same bytes at the same references.
bool SameTiles(const NavMesh& a, const NavMesh& b) {
  const dtNavMesh &x = a.Detour(), &y = b.Detour();
  if (x.getMaxTiles() != y.getMaxTiles() || a.PolygonCount() != b.PolygonCount()) return false;
  for (int i = 0; i < x.getMaxTiles(); ++i) {
    const dtMeshTile *s = x.getTile(i), *t = y.getTile(i);
    // A null header marks an unused tile slot. Both meshes must have the same slots in use,
    // otherwise the references stored in paths and links would differ.
    if ((s->header == nullptr) != (t->header == nullptr)) return false;
    if (!s->header) continue;
    // The sizes are compared first, so memcmp runs only when both buffers are equally long.
    if (s->dataSize != t->dataSize || x.getTileRef(s) != y.getTileRef(t) || std::memcmp(s->data, t->data, s->dataSize) != 0)
      return false;
  }
  return true;
}

// A bake remembered for the run gives the fresh bake's mesh, tile for tile the same bytes at the same
// references, with its warnings; a layout that differs in one obstacle bakes afresh.
TEST(NavBakeMemory, ARememberedBakeIsTheFreshBakeAndAnotherLayoutBakesAgain) {
  NavBuildSettings settings;
  settings.agentRadius = 1;
  settings.tileSize = 32;  // several tiles, so that their order and links matter
  settings.maxSlope = 95;  // out of range: the bake warns, and the remembered one must too
  auto input = RockInput;
  auto same = SameTiles;
  NavMeshBuilder::ForgetRemembered();
  NavBuildResult fresh = NavMeshBuilder::Build(input(10), settings);
  ASSERT_TRUE(fresh.mesh);
  ASSERT_GT(fresh.mesh->TileCount(), 4);
  // The first call finds the memory cleared and bakes; the second has the same input and settings
  // and is answered from memory.
  NavBuildResult first = NavMeshBuilder::BuildRemembered(input(10), settings);
  NavBuildResult again = NavMeshBuilder::BuildRemembered(input(10), settings);
  ASSERT_TRUE(first.mesh && again.mesh);
  EXPECT_TRUE(same(*fresh.mesh, *first.mesh));
  EXPECT_TRUE(same(*fresh.mesh, *again.mesh));
  // Each caller gets its own Detour mesh, so changing or destroying one result does not affect
  // another or the remembered bake.
  EXPECT_NE(&again.mesh->Detour(), &first.mesh->Detour());  // a copy of its own
  EXPECT_EQ(again.warnings, fresh.warnings);
  // Without this the equality above would also hold for two empty lists and prove nothing.
  EXPECT_FALSE(fresh.warnings.empty());
  // The rock covers x from 6 to 14 across the straight line, so the path needs corners between its
  // start and its end. Equal corners show that the tiles' links work in the copy, not just that
  // the bytes agree.
  NavPath p = again.mesh->CalculatePath(Vec3(0, 0, 0), Vec3(20, 0, 0));
  NavPath q = fresh.mesh->CalculatePath(Vec3(0, 0, 0), Vec3(20, 0, 0));
  EXPECT_EQ(p.corners, q.corners);
  EXPECT_GT(p.corners.size(), 2u);  // round the rock

  // Half a unit of difference must count as another layout; handing out the remembered mesh here
  // would leave the obstacle in its old place.
  NavBuildResult moved = NavMeshBuilder::BuildRemembered(input(10.5f), settings);
  NavBuildResult movedFresh = NavMeshBuilder::Build(input(10.5f), settings);
  ASSERT_TRUE(moved.mesh);
  EXPECT_TRUE(same(*moved.mesh, *movedFresh.mesh));
  EXPECT_FALSE(same(*moved.mesh, *fresh.mesh));
  NavMeshBuilder::ForgetRemembered();
}

// A bake shipped in a folder is read instead of baked, and is the fresh bake tile for tile; a file
// whose digest does not match the layout (another rock position) is not found, and a damaged file
// is baked over. The bytes of a mesh read back only whole.
TEST(NavBakeMemory, AShippedBakeIsReadWhenItsDigestMatchesAndBakedOtherwise) {
  NavBuildSettings settings;
  settings.agentRadius = 1;
  settings.tileSize = 32;
  // The process id keeps test processes running at the same time out of each other's folder;
  // remove_all then clears what an earlier process with the same id may have left.
  const std::string dir = ::testing::TempDir() + "nav-shipped-" + std::to_string(::getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  NavBuildResult fresh = NavMeshBuilder::Build(RockInput(10), settings);
  ASSERT_TRUE(fresh.mesh);
  // The digest has to cover both the geometry and the settings, since it alone names the file that
  // is looked up.
  EXPECT_NE(NavMeshBuilder::BakeDigest(RockInput(10), settings), NavMeshBuilder::BakeDigest(RockInput(10.5f), settings));
  NavBuildSettings wider = settings;
  wider.agentRadius = 1.5f;
  EXPECT_NE(NavMeshBuilder::BakeDigest(RockInput(10), settings), NavMeshBuilder::BakeDigest(RockInput(10), wider));

  NavMeshBuilder::ForgetRemembered();
  NavMeshBuilder::SetBakedFolder(dir);
  NavMeshBuilder::SetBakedUse(NavMeshBuilder::BakedUse::ReadAndWriteMissing);
  // The counters run on for the whole process, so the checks compare with these starting values
  // instead of with zero.
  const int writes = NavMeshBuilder::BakedWrites(), reads = NavMeshBuilder::BakedReads();
  ASSERT_TRUE(NavMeshBuilder::BuildRemembered(RockInput(10), settings).mesh);
  EXPECT_EQ(NavMeshBuilder::BakedWrites(), writes + 1);
  const std::string file = dir + "/" + NavMeshBuilder::BakedFileName(NavMeshBuilder::BakeDigest(RockInput(10), settings));
  ASSERT_TRUE(std::filesystem::exists(file));

  // Without forgetting, the call below would be answered from memory and the read counter would
  // not move.
  NavMeshBuilder::ForgetRemembered();
  NavMeshBuilder::SetBakedUse(NavMeshBuilder::BakedUse::Read);
  NavBuildResult shipped = NavMeshBuilder::BuildRemembered(RockInput(10), settings);
  EXPECT_EQ(NavMeshBuilder::BakedReads(), reads + 1);
  ASSERT_TRUE(shipped.mesh);
  EXPECT_TRUE(SameTiles(*fresh.mesh, *shipped.mesh));
  EXPECT_EQ(shipped.mesh->Settings(), fresh.mesh->Settings());
  EXPECT_EQ(shipped.mesh->CalculatePath(Vec3(0), Vec3(20, 0, 0)).corners,
            fresh.mesh->CalculatePath(Vec3(0), Vec3(20, 0, 0)).corners);

  // No file carries this layout's digest, so the read count stays the same and the mesh is baked
  // from the input.
  NavBuildResult moved = NavMeshBuilder::BuildRemembered(RockInput(10.5f), settings);
  EXPECT_EQ(NavMeshBuilder::BakedReads(), reads + 1);
  ASSERT_TRUE(moved.mesh);
  EXPECT_TRUE(SameTiles(*moved.mesh, *NavMeshBuilder::Build(RockInput(10.5f), settings).mesh));

  // The name, and so the digest, still matches; only the last 7 bytes are gone. The truncated file
  // must be rejected by its content, does not count as a read, and the mesh is baked instead.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 7);
  NavMeshBuilder::ForgetRemembered();
  NavBuildResult damaged = NavMeshBuilder::BuildRemembered(RockInput(10), settings);
  EXPECT_EQ(NavMeshBuilder::BakedReads(), reads + 1);
  ASSERT_TRUE(damaged.mesh);
  EXPECT_TRUE(SameTiles(*fresh.mesh, *damaged.mesh));

  const std::string bytes = fresh.mesh->Bytes();
  ASSERT_TRUE(NavMesh::FromBytes(bytes));
  EXPECT_TRUE(SameTiles(*fresh.mesh, *NavMesh::FromBytes(bytes)));
  // Cut to nothing, inside the first few bytes, in the middle and one byte short. The check after
  // the loop adds a byte, so the length must match exactly in both directions.
  for (size_t cut : {size_t(0), size_t(5), bytes.size() / 2, bytes.size() - 1})
    EXPECT_FALSE(NavMesh::FromBytes(std::string_view(bytes).substr(0, cut))) << cut;
  EXPECT_FALSE(NavMesh::FromBytes(bytes + "x"));

  // The folder setting and the remembered bakes outlive this test, so both are reset before the
  // directory is deleted; later tests would otherwise still be pointed at it.
  NavMeshBuilder::SetBakedFolder("");
  NavMeshBuilder::ForgetRemembered();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine

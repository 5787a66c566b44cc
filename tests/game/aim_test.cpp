// The aim kit without a window: the drag gun's angle limits (a step that would reach a limit is
// dropped whole), the trajectory's arch and its climb-slowed run, and the raycast aim's fallback
// point when the ray meets nothing.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "samples/aim/raycast_aim_input.h"
#include "samples/aim/trajectory.h"
#include "samples/aim/viewport_drag_example_gun.h"
#include "support/world.h"

#include <gmock/gmock.h>

namespace {

using namespace engine;
using engine::testing::RunFrames;

class DragGunTest : public engine::testing::WorldTest {
 protected:
  // Builds a turret with a child barrel and runs one frame so the component has started before a
  // drag reaches it. The screen size is fixed at 1080 x 1920 because the pitch expected below
  // depends on that ratio.
  ViewportDragExampleGun& Gun() {
    Screen::SetSize(Vec2(1080, 1920), 160);
    GameObject& g = scene().CreateGameObject("Turret");
    GameObject& barrel = scene().CreateGameObject("Barrel", &g.transform());
    auto& gun = g.AddComponent<ViewportDragExampleGun>();
    gun.gun = &barrel.transform();
    RunFrames(1);
    return gun;
  }
};

TEST_F(DragGunTest, DragStepsTurnTheGunUnlessTheyWouldReachALimit) {
  struct Case {
    const char* name;
    std::vector<Vec2> drags;  // viewport units
    float yaw, pitch;
  };
  // A full width is worth 70 degrees, so 0.3 turns 21: two steps give 42, and a third would give
  // 63, past the limit of 45, and leaves 42 standing. In the exact case 35 + 10 lands on 45 and
  // stays at 35.
  const Case cases[] = {
      {"a tenth of the width turns 7 degrees", {{0.1f, 0}}, 7, 0},
      {"a full width would be 70: dropped", {{1, 0}}, 0, 0},
      {"steps up to the limit, the one that would pass it dropped", {{0.3f, 0}, {0.3f, 0}, {0.3f, 0}}, 42, 0},
      {"the same to the left", {{-0.3f, 0}, {-0.3f, 0}, {-0.3f, 0}}, -42, 0},
      {"exactly onto the limit is dropped too", {{0.5f, 0}, {45.f / 70 - 0.5f, 0}}, 35, 0},
      // A fifth of the height up on a 1080 x 1920 screen: 70 x 0.2 x 1920/1080, about 24.9 degrees down.
      {"an upward drag lowers the pitch, scaled by the screen's shape", {{0, 0.2f}}, 0, -70 * 0.2f * 1920 / 1080},
      {"half the height would be 62: dropped", {{0, 0.5f}}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // currentAngle adds up over drags, so each case needs a fresh world and a new gun; otherwise
    // one case would start from the angle the last one left.
    engine::testing::ResetWorld();
    ViewportDragExampleGun& gun = Gun();
    for (Vec2 d : c.drags) gun.OnDragPointer(d, Vec2(0.5f));
    EXPECT_NEAR(gun.currentAngle.y, c.yaw, 1e-3f);
    EXPECT_NEAR(gun.currentAngle.x, c.pitch, 1e-3f);
  }
}

TEST_F(DragGunTest, TheBarrelFollowsTheTargetAngle) {
  ViewportDragExampleGun& gun = Gun();
  gun.OnDragPointer(Vec2(0.5f, 0), Vec2(0.5f));
  // The drag changes currentAngle at once, but the barrel's transform catches up over frames. Two
  // seconds at 60 frames a second bring it within half a degree of 0.5 x 70 = 35.
  RunFrames(120);
  EXPECT_NEAR(gun.gun->LocalEulerAngles().y, 35, 0.5f);
}

class TrajectoryTest : public engine::testing::WorldTest {};

TEST_F(TrajectoryTest, MarkersLieOnTheArchInTheTrajectorysSpace) {
  GameObject& g = scene().CreateGameObject("Arch");
  // Away from the origin, a marker placed in world space instead of the arch's own space would
  // fail the checks.
  g.transform().SetPosition(Vec3(10, 1, 0));
  Trajectory& t = g.AddComponent<Trajectory>();
  t.Height = 2;
  t.Width = 5;
  RunFrames(1);
  ASSERT_EQ(t.points.size(), 11u);
  struct Case {
    int index;
    Vec3 local;
  };
  // Width is the half span, so eleven markers stand one unit apart from -5 to 5. The height is
  // Height x (1 - x²/Width²): marker 1 at x = -4 gives 2 x (1 - 16/25) = 0.72, or 1.72 in the
  // world.
  const Case cases[] = {
      {0, {-5, 0, 0}}, {5, {0, 2, 0}}, {10, {5, 0, 0}}, {1, {-4, 2 * (1 - 16.f / 25), 0}}, {9, {4, 2 * (1 - 16.f / 25), 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Vec3 p = t.points[c.index]->Position();
    EXPECT_NEAR(p.x, 10 + c.local.x, 1e-4f);
    EXPECT_NEAR(p.y, 1 + c.local.y, 1e-4f);
    EXPECT_NEAR(t.points[c.index]->LocalScale().x, 0.3f, 1e-6f);
  }
}

TEST_F(TrajectoryTest, AnObjectTravelsTheArchSlowerHighUpAndIsLetGoAtTheEnd) {
  GameObject& g = scene().CreateGameObject("Arch");
  Trajectory& t = g.AddComponent<Trajectory>();
  t.Height = 2;
  t.Width = 5;
  t.Speed = 3;
  GameObject& ball = scene().CreateGameObject("Ball");
  RunFrames(1);
  t.MovingObject = &ball;
  RunFrames(1);
  EXPECT_EQ(ball.transform().Position(), Vec3(-5, 0, 0)) << "placed on the first marker";
  // Speeds: measured over a frame at the base, and at the top (a third of Speed there).
  auto speedAt = [&](float xFrom) {
    while (ball.transform().Position().x < xFrom) RunFrames(1);
    const Vec3 a = ball.transform().Position();
    RunFrames(1);
    return glm::length(ball.transform().Position() - a) * 60;
  };
  const float low = speedAt(-4.99f);
  // The expected speed is Speed / (2 x y / Height + 1): 3 at the base, 3 / 3 = 1 at the top. The
  // height is read after the measured frame, hence the wide tolerance.
  EXPECT_NEAR(low, 3 / (2 * ball.transform().Position().y / 2 + 1), 0.15f);
  const float top = speedAt(-0.05f);
  EXPECT_NEAR(top, 1, 0.05f);
  // Capped at 30 seconds of frames, so a ball that is never released fails the next check instead
  // of hanging the test.
  for (int i = 0; i < 60 * 30 && t.MovingObject; ++i) RunFrames(1);
  EXPECT_FALSE(t.MovingObject) << "released past the last marker";
  EXPECT_EQ(t._currentIndex, -1);
  EXPECT_NEAR(ball.transform().Position().x, 5, 0.1f);
  scene().DestroyImmediate(&ball);
}

TEST_F(TrajectoryTest, ADestroyedObjectEndsTheRun) {
  Trajectory& t = scene().CreateGameObject("Arch").AddComponent<Trajectory>();
  GameObject& ball = scene().CreateGameObject("Ball");
  RunFrames(1);
  t.MovingObject = &ball;
  RunFrames(10);
  // Shows that the run is under way, so the -1 below comes from the destruction and not from a run
  // that never began.
  EXPECT_GE(t._currentIndex, 0);
  scene().DestroyImmediate(&ball);
  RunFrames(1);
  EXPECT_EQ(t._currentIndex, -1);
}

class RaycastAimTest : public engine::testing::WorldTest {};

TEST_F(RaycastAimTest, AMissAimsAtThePointTheRayLengthAway) {
  Screen::SetSize(Vec2(540, 960), 160);
  GameObject& cam = scene().CreateGameObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  RaycastAimInput& aim = scene().CreateGameObject("Aim").AddComponent<RaycastAimInput>();
  aim.raycastMaxDistance = 50;
  int raised = 0;
  aim.OnAim.Add([&](Quat, Vec3) { ++raised; });
  // The camera keeps its default pose and the scene holds nothing to hit, so the fallback point is
  // (0, 0, 50). The event must still be raised once on a miss.
  aim.HandleAim(Vec2(270, 480));  // the middle of the screen: straight ahead
  EXPECT_EQ(raised, 1);
  EXPECT_NEAR(aim.LastHit().z, 50, 1e-3f);
  EXPECT_NEAR(aim.LastHit().x, 0, 1e-3f);
  const Vec3 forward = aim.LastRotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(forward.z, 1, 1e-4f);
}

}  // namespace

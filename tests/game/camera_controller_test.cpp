// The follow camera: the moving height, the frame-rate-free follow, the port glide and the turn back.
#include "engine/core/time.h"
#include "ship_fixture.h"

#include <gmock/gmock.h>

namespace shiptest {
namespace {

using engine::Vec2;
using engine::Vec3;

// At 10 units a second, 0.2 s gives 2, and another second would reach 12 but stops at 5. After
// release, 0.1 s at 20 a second takes off 2, leaving 3, and the fall ends at 0.
TEST_F(ShipTest, HoldingTheStickRaisesTheCameraTenUnitsASecondUpToFive) {
  Build();
  Stick(Vec2(0, 1));
  Seconds(0.2);
  EXPECT_NEAR(camera->currentOffsetWhileMoving, 2, 1e-3);
  Seconds(1);
  EXPECT_NEAR(camera->currentOffsetWhileMoving, 5, 1e-5) << "at most maxOffsetWhileMoving";
  Stick(Vec2(0));
  Seconds(0.1);
  EXPECT_NEAR(camera->currentOffsetWhileMoving, 3, 1e-3) << "20 units a second down";
  Seconds(1);
  EXPECT_NEAR(camera->currentOffsetWhileMoving, 0, 1e-5);
}

// The follow is a share of the way per frame, whatever the frame's length.
TEST_F(ShipTest, TheFollowTakesTheSameShareEveryFrameAtAnyFrameRate) {
  // `share` is the expected part of the way from the camera to its goal covered in one frame.
  struct Case {
    float speed;
    float dt;
    float share;
  };
  // The speed is used directly as the share, limited to 0 to 1: 10 jumps the whole way and -3 does
  // not move. The two 0.25 rows differ only in frame length and must agree.
  const std::vector<Case> cases = {
      {10, 1.f / 60, 1}, {1, 1.f / 30, 1}, {0.25f, 1.f / 60, 0.25f}, {0.25f, 1.f / 20, 0.25f}, {-3, 1.f / 60, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Build();
    camera->speed = c.speed;
    // Starting from the origin makes the expected position simply the goal times the share.
    camera->transform().SetPosition(Vec3(0, 0, 0));
    const Vec3 goal = camera->FollowGoal();
    engine::testing::RunFrames(1, c.dt);
    EXPECT_NEAR(glm::distance(camera->transform().Position(), goal * c.share), 0, 1e-3);
    engine::testing::ResetWorld();
    // Every case starts from an empty store, so nothing saved by one run can affect the next
    // Build.
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
}

TEST_F(ShipTest, InPortTheCameraGlidesToThePoseAndLeavingResumesTheFollowAtOnce) {
  Build();
  Frames(2);
  engine::GameObject& pose = scene().CreateGameObject("CameraPose");
  pose.transform().SetPosition(Vec3(20, 15, -10));
  pose.transform().SetEulerAngles(Vec3(45, 30, 0));
  int activeFuel = 0;
  camera->ActiveFuel.Add(engine::Callback<>([&] { ++activeFuel; }));
  camera->SetTarget(&pose.transform());
  camera->SetPort(true);
  const Vec3 start = camera->transform().Position();
  Frames(1);
  // After one frame the camera has moved less than the full distance to the pose.
  EXPECT_LT(glm::distance(camera->transform().Position(), start), glm::distance(pose.transform().Position(), start))
      << "gliding, not following onto the pose's offset";
  Seconds(1);
  EXPECT_NEAR(glm::distance(camera->transform().Position(), pose.transform().Position()), 0, 1e-3);
  EXPECT_NEAR(glm::dot(camera->transform().Forward(), pose.transform().Forward()), 1, 1e-4);
  Seconds(1);
  EXPECT_NEAR(glm::distance(camera->transform().Position(), pose.transform().Position()), 0, 1e-3) << "it stays in port";

  camera->SetTarget(&ship->transform());
  camera->SetPort(false);
  Frames(1);
  EXPECT_NEAR(glm::distance(camera->transform().Position(), camera->FollowGoal()), 0, 1e-3) << "following in the same frame";
  // One frame plus 0.9 s falls just short of the second; the next 0.2 s goes past it.
  Seconds(0.9);
  EXPECT_EQ(activeFuel, 0);
  Seconds(0.2);
  EXPECT_EQ(activeFuel, 1) << "raised once the turn back has taken its second";
  // Compares viewing directions: a dot product of 1 means the camera again looks down at 80
  // degrees.
  EXPECT_NEAR(glm::dot(camera->transform().Forward(), engine::EulerToQuat(Vec3(80, 0, 0)) * Vec3(0, 0, 1)), 1, 1e-4);
}

TEST_F(ShipTest, WithoutATargetTheCameraStaysWhereItIs) {
  Build();
  camera->SetTarget(nullptr);
  camera->transform().SetPosition(Vec3(3, 4, 5));
  Frames(5);
  EXPECT_EQ(camera->transform().Position(), Vec3(3, 4, 5));
  camera->SetPort(true);  // no pose to glide to: nothing moves
  Frames(5);
  EXPECT_EQ(camera->transform().Position(), Vec3(3, 4, 5));
}

}  // namespace
}  // namespace shiptest

// The ship under the stick: speed and heading, fuel per pushed step, rocking, docking and settling,
// the dry-tank hand-over, wave rides and the leave-port announcement.
#include "engine/core/time.h"
#include "engine/rx/observable.h"
#include "game/cargo/port.h"
#include "game/hazards/wave.h"
#include "ship_fixture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace shiptest {
namespace {

using engine::Vec2;
using engine::Vec3;

float RollDegrees(const engine::Transform& t) {
  const Vec3 up = t.Rotation() * Vec3(0, 1, 0);
  const Vec3 right = t.Rotation() * Vec3(1, 0, 0);
  return glm::degrees(std::atan2(right.y, up.y));
}

TEST_F(ShipTest, AnyPushOfTheStickSailsAtFullSpeedAndCostsOneFuelStep) {
  Build();
  struct Case {
    Vec2 stick;
    Vec3 heading;
  };
  const std::vector<Case> cases = {
      {{0.1f, 0}, {1, 0, 0}},  // barely pushed: still full speed
      {{0, 1}, {0, 0, 1}},     // up the screen is +z
      {{-0.5f, -0.5f}, glm::normalize(Vec3(-1, 0, -1))},
  };
  for (const Case& c : cases) {
    const float before = fuel->CurrentFuel();
    Stick(c.stick);
    Frames(1);
    EXPECT_NEAR(Speed(), 8, 1e-3) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(glm::dot(ship->transform().Forward(), c.heading), 1, 1e-3) << "faces along the stick";
    EXPECT_FLOAT_EQ(before - fuel->CurrentFuel(), 0.5f) << "one step of fuel per pushed physics step";
  }
  const Vec3 heading = ship->transform().Forward();
  const float before = fuel->CurrentFuel();
  Stick(Vec2(0));
  Frames(3);
  EXPECT_FLOAT_EQ(Speed(), 0) << "a centred stick stops the ship at once";
  EXPECT_NEAR(glm::dot(ship->transform().Forward(), heading), 1, 1e-4) << "and keeps its heading";
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), before) << "and costs nothing";
}

TEST_F(ShipTest, WithSteeringOffTheStickMovesNothingAndCostsNothing) {
  Build();
  Stick(Vec2(0, 1));
  Frames(10);
  const float raised = camera->currentOffsetWhileMoving;
  EXPECT_GT(raised, 0);
  mover->ChangeMoveStatus(false);
  EXPECT_FLOAT_EQ(Speed(), 0) << "switching steering off stops the body";
  const float before = fuel->CurrentFuel();
  const Vec3 at = ship->transform().Position();
  Frames(10);
  EXPECT_FLOAT_EQ(fuel->CurrentFuel(), before);
  EXPECT_FLOAT_EQ(camera->currentOffsetWhileMoving, raised) << "the camera's moving height is left alone";
  EXPECT_NEAR(glm::distance(ship->transform().Position(), at), 0, 1e-3);
}

TEST_F(ShipTest, RockingSwingsTenThenBackFifteenThenFiveAndDropsASecondHit) {
  Build();
  std::vector<float> roll;
  mover->OscillateShip(10);
  for (int i = 0; i < 32; ++i) {
    roll.push_back(RollDegrees(ship->transform()));
    if (i == 5) mover->OscillateShip(10);  // a hit during the rocking is not queued
    Frames(1);
  }
  EXPECT_NEAR(*std::max_element(roll.begin(), roll.end()), 10, 1e-2);
  EXPECT_NEAR(*std::min_element(roll.begin(), roll.end()), -5, 1e-2);
  EXPECT_NEAR(roll.back(), 0, 1e-2) << "no tilt is left";
  EXPECT_FALSE(mover->Oscillating());
  // 30 frames in all: a dropped second hit would have made it 60.
  EXPECT_NEAR(RollDegrees(ship->transform()), 0, 1e-2);
}

// A hit that rocks the ship from inside a physics step (a bite, a wave's drop), as a test stands in.
class HitInTheStep : public engine::Component {
 public:
  PlayerMoveController* mover = nullptr;
  void OnPhysicsStep() override {
    if (mover) mover->OscillateShip(PlayerMoveController::kHitIncline);
    mover = nullptr;
  }
};

// Rocked from inside a physics step, the first degree is written over by the body's pose: the hull
// used to end the rocking a degree over to the side, after a dry tank or a bite.
TEST_F(ShipTest, TheRockingAfterADryTankOrAHitEndsLevel) {
  for (bool dryTank : {true, false}) {
    SCOPED_TRACE(dryTank ? "dry tank" : "hit");
    Build();
    Stick(Vec2(0, 1));
    if (dryTank) fuel->_curretFuel = 0.5f;
    else ship->AddComponent<HitInTheStep>().mover = mover;
    for (int i = 0; i < 8 && !mover->Oscillating(); ++i) Frames(1);
    ASSERT_TRUE(mover->Oscillating());
    Stick(Vec2(0));
    Seconds(1);
    EXPECT_FALSE(mover->Oscillating());
    EXPECT_NEAR(RollDegrees(ship->transform()), 0, 1e-2) << "no tilt is left";
    engine::testing::ResetWorld();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
}

TEST_F(ShipTest, RockingShowsWhileThePlayerSteers) {
  Build();
  Stick(Vec2(1, 0));
  mover->OscillateShip(10);
  Frames(8);
  EXPECT_GT(RollDegrees(ship->transform()), 5) << "turning to the stick keeps the hull's tilt";
  EXPECT_NEAR(glm::dot(ship->transform().Forward(), Vec3(1, 0, 0)), 1, 1e-3);
}

TEST_F(ShipTest, DockingWithinTheStoppingDistanceSettlesIntoTheDockAndHoldsThere) {
  Build();
  engine::GameObject& dock = scene().CreateGameObject("Dock");
  dock.transform().SetPosition(Vec3(0.5f, 3, 0.3f));  // height is ignored: docks are at 0.5
  dock.transform().SetEulerAngles(Vec3(0, 90, 0));
  Stick(Vec2(0, 1));
  mover->ChangeMoveStatus(false);
  mover->MoveToTarget(&dock.transform());
  EXPECT_TRUE(agent->Enabled()) << "the agent takes the ship";
  EXPECT_FALSE(mover->IsCanMove());
  Frames(1);
  EXPECT_TRUE(mover->Settling()) << "already within the stopping distance: the settling starts at the next frame";
  EXPECT_FALSE(mover->Docking());
  EXPECT_FALSE(agent->Enabled()) << "the arrival watch switches the agent off as it ends";
  Seconds(2);
  EXPECT_NEAR(glm::distance(ship->transform().Position(), Vec3(0.5f, 0.5f, 0.3f)), 0, 1e-2);
  EXPECT_NEAR(glm::dot(ship->transform().Forward(), dock.transform().Forward()), 1, 1e-3) << "heading as the dock";
  EXPECT_TRUE(mover->Settling()) << "held at the dock until the player leaves";
  mover->ChangeMoveStatus(true);
  EXPECT_FALSE(mover->Settling());
  Frames(5);
  EXPECT_GT(ship->transform().Position().z, 0.5f) << "steering is back";
}

TEST_F(ShipTest, ADryTankHandsTheShipOverAndLosesTheWholeCargo) {
  Build();
  Load(4);
  std::vector<bool> emptyFlagDuringEvent;
  std::vector<float> agentSpeeds;
  engine::GameObject& dock = scene().CreateGameObject("NearestDock");
  dock.transform().SetPosition(Vec3(0, 0, 60));
  mover->OnImpossibilityOfMovement.Subscribe(engine::Callback<>([&] {
    emptyFlagDuringEvent.push_back(mover->FuelEmpty());
    EXPECT_TRUE(body->IsKinematic()) << "the body is held still while the evacuation starts";
    mover->MoveToTarget(&dock.transform());  // as the order controller does
    agentSpeeds.push_back(agent->Speed());
  }));
  Stick(Vec2(0, 1));
  fuel->_curretFuel = 1;  // dry at the second step
  Seconds(0.8);
  // The step that emptied the tank and the 13 held steps before its timer switched steering off each
  // started a timer: 14 raises, the first 0.25 s after the tank ran dry.
  ASSERT_EQ(emptyFlagDuringEvent.size(), 14u);
  EXPECT_FALSE(emptyFlagDuringEvent[0]) << "the flag is set only after the first event";
  EXPECT_TRUE(emptyFlagDuringEvent[1]);
  EXPECT_FLOAT_EQ(agentSpeeds[0], 7) << "the first evacuation keeps the agent's speed";
  EXPECT_GT(agentSpeeds[1], 7) << "later ones cover the way in _evacuationTime";
  EXPECT_TRUE(mover->FuelEmpty());
  EXPECT_FALSE(body->IsKinematic());
  EXPECT_TRUE(hold->Cargoes.empty()) << "the whole cargo is lost";
  EXPECT_FALSE(hold->NotEmpty());
  EXPECT_FALSE(mover->IsCanMove());
  EXPECT_TRUE(mover->Docking()) << "on its way to the nearest dock";
  EXPECT_LT(fuel->CurrentFuel(), 0) << "the reserve may go below zero";
}

// After a dry tank every docking aims to cover its way in _evacuationTime, but never slower than
// _portSpeed; a time of zero or less is refused without a division.
TEST_F(ShipTest, DockingsAfterADryTankUseTheEvacuationSpeed) {
  struct Case {
    float evacuationTime;
    float distance;
    float speed;
    bool error;
  };
  const std::vector<Case> cases = {
      {4, 40, 10, false},  // 40 units in 4 s
      {4, 8, 5, false},    // slower than the port speed: the port speed
      {0, 40, 5, true},    // no time: the port speed, and an error
      {-2, 40, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evacuationTime);
    Build();
    mover->_evacuationTime = c.evacuationTime;
    mover->_fuelEmpty = true;
    engine::GameObject& dock = scene().CreateGameObject("Dock");
    dock.transform().SetPosition(Vec3(0, 0.5f, c.distance));
    engine::LogCapture log;
    mover->MoveToTarget(&dock.transform());
    EXPECT_NEAR(agent->Speed(), c.speed, 1e-3);
    EXPECT_TRUE(std::isfinite(agent->Speed()));
    EXPECT_EQ(log.Contains("_evacuationTime"), c.error);
    engine::testing::ResetWorld();
    ASSERT_TRUE(engine::Prefs::Store().OpenInMemory());
  }
}

TEST_F(ShipTest, AWaveCarriesTheShipAndLetsItGoWhenItIsGone) {
  Build();
  engine::GameObject& waveObject = scene().CreateGameObject("Wave");
  waveObject.transform().SetPosition(Vec3(3, 0, 3));
  Wave& carrier = waveObject.AddComponent<Wave>();
  Stick(Vec2(1, 0));
  mover->StopWaveSurfing();
  EXPECT_TRUE(mover->IsCanMove()) << "not carried: nothing changes";
  mover->ChangeMoveStatus(false);
  mover->StopWaveSurfing();
  EXPECT_FALSE(mover->IsCanMove()) << "a stop while not carried does not switch steering on";
  mover->ChangeMoveStatus(true);

  mover->StartWaveSurfing(&carrier);
  EXPECT_TRUE(mover->OnWave());
  EXPECT_FALSE(mover->IsCanMove());
  Wave& second = scene().CreateGameObject("Other").AddComponent<Wave>();
  mover->StartWaveSurfing(&second);
  EXPECT_EQ(mover->wave.Get(), &carrier) << "a second wave while carried changes nothing";
  Frames(20);
  waveObject.transform().SetPosition(Vec3(10, 0, 3));
  Frames(1);
  EXPECT_NEAR(glm::distance(ship->transform().Position(), Vec3(10, 1.5f, 3)), 0, 1e-3) << "pinned to the wave";
  scene().Destroy(&waveObject);
  Frames(2);
  EXPECT_FALSE(mover->OnWave()) << "the wave is gone: the ride ends";
  EXPECT_TRUE(mover->IsCanMove());
  Seconds(1.2);
  EXPECT_NEAR(ship->transform().Position().y, 0.5f, 1e-3) << "back at its own height";
}

TEST_F(ShipTest, LeavingPortIsAnnouncedOnlyToListeners) {
  Build();
  mover->ExitShop();  // nobody listens: nothing happens, nothing breaks
  std::vector<bool> heard;
  engine::Callback<bool> listen([&](bool inPort) { heard.push_back(inPort); });
  Port::ArrivalPort.Add(listen);
  mover->ExitShop();
  Port::ArrivalPort.Remove(listen);
  EXPECT_THAT(heard, ::testing::ElementsAre(false));
}

}  // namespace
}  // namespace shiptest

namespace shiptest {
namespace {

// At 60 frames a second the body moves in 50 steps a second, one frame in six standing still; the
// model holder must glide the same distance every frame.
TEST_F(ShipTest, TheModelGlidesAtTheFrameRateBetweenPhysicsSteps) {
  Build();
  ShipMotionSmoothing& smoothing = ship->AddComponent<ShipMotionSmoothing>();
  smoothing.visual = &holder->transform();
  holder->transform().SetLocalPosition(engine::Vec3(0, -0.5f, 0));
  Frames(1);
  Stick(engine::Vec2(0, 1));
  std::vector<float> body, model;
  float lastBody = ship->transform().Position().z, lastModel = holder->transform().Position().z;
  for (int i = 0; i < 60; ++i) {
    engine::Input::BeginFrame();
    engine::testing::RunFrames(1, 1.f / 60);
    if (i < 3) {  // the first steps fill the history
      lastBody = ship->transform().Position().z;
      lastModel = holder->transform().Position().z;
      continue;
    }
    body.push_back(ship->transform().Position().z - lastBody);
    model.push_back(holder->transform().Position().z - lastModel);
    lastBody = ship->transform().Position().z;
    lastModel = holder->transform().Position().z;
  }
  EXPECT_NEAR(*std::min_element(body.begin(), body.end()), 0, 1e-4) << "the body stands still in some frames";
  for (size_t k = 0; k < model.size(); ++k)
    EXPECT_NEAR(model[k], 8.f / 60, 1e-3) << "the model moves 8/60 every frame (" << k << ")";
  EXPECT_NEAR(holder->transform().Position().y, ship->transform().Position().y - 0.5f, 1e-4) << "at its own height";
  EXPECT_LT(ship->transform().Position().z - holder->transform().Position().z, 8 * 0.02f + 1e-3)
      << "never more than a step behind";
  // The camera aims where the ship is drawn: a snapping follow moves with the model, not the body.
  camera->speed = 10;
  std::vector<float> seen;
  float lastCamera = camera->transform().Position().z;
  for (int i = 0; i < 12; ++i) {
    engine::Input::BeginFrame();
    engine::testing::RunFrames(1, 1.f / 60);
    seen.push_back(camera->transform().Position().z - lastCamera);
    lastCamera = camera->transform().Position().z;
  }
  for (size_t k = 1; k < seen.size(); ++k) EXPECT_NEAR(seen[k], 8.f / 60, 1e-3) << "the camera glides too (" << k << ")";

  // A rocking turns the hull in frames: the model shows the roll and still glides.
  mover->OscillateShip(10);
  lastModel = holder->transform().Position().z;
  for (int i = 0; i < 8; ++i) {
    engine::Input::BeginFrame();
    engine::testing::RunFrames(1, 1.f / 60);
    EXPECT_NEAR(holder->transform().Position().z - lastModel, 8.f / 60, 1e-3) << "gliding while it rocks (" << i << ")";
    lastModel = holder->transform().Position().z;
  }
  const engine::Vec3 up = holder->transform().Rotation() * engine::Vec3(0, 1, 0);
  EXPECT_GT(glm::degrees(std::asin(std::clamp(-up.x, -1.f, 1.f))), 4) << "and rolling";

  // Docking moves the ship by frames: the model sits in its place under the ship.
  engine::GameObject& dock = scene().CreateGameObject("Dock");
  dock.transform().SetPosition(ship->transform().Position() + engine::Vec3(0.3f, 0, 0));
  mover->ChangeMoveStatus(false);
  mover->MoveToTarget(&dock.transform());
  Frames(10);
  EXPECT_NEAR(glm::distance(holder->transform().LocalPosition(), engine::Vec3(0, -0.5f, 0)), 0, 1e-5);
}

}  // namespace
}  // namespace shiptest

// One steering direction from the on-screen stick and the desktop keys, and the leave-port button.
#include "engine/core/application.h"
#include "engine/input/input.h"
#include "engine/serialize/asset.h"
#include "game/core/data_installer.h"
#include "game/ship/camera_controller.h"
#include "engine/ui/pointer_events.h"
#include "game/cargo/port.h"
#include "game/ship/level_links.h"
#include "game/levels/level_manager.h"
#include "game/hud/exit_shop_click.h"
#include "ship_fixture.h"

#include <gmock/gmock.h>

#include <vector>

namespace shiptest {
namespace {

using engine::Input;
using engine::Vec2;
using engine::Vec3;

void Hold(const std::vector<const char*>& keys, bool down) {
  for (const char* k : keys) Input::FeedKey(k, down);
}

// The tolerance absorbs the rounding of normalised and rotated directions.
void ExpectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

TEST_F(ShipTest, ArrowKeysAndWasdSteerLikeTheStick) {
  Build();
  // This is 1 / sqrt(2): two keys at right angles give a direction of length 1, so a diagonal
  // steers no harder than a single key. Opposite keys cancel, so W, S and Right together leave
  // only (1, 0).
  const float d = 0.70710678f;
  // A vector, not an initializer_list: a list member's array dies with the braces that built it.
  struct Case {
    std::vector<const char*> keys;
    Vec2 direction;
  };
  const std::vector<Case> cases = {
      {{"W"}, {0, 1}},      {{"Up"}, {0, 1}},       {{"S"}, {0, -1}},     {{"Down"}, {0, -1}},
      {{"A"}, {-1, 0}},     {{"Left"}, {-1, 0}},    {{"D"}, {1, 0}},      {{"Right"}, {1, 0}},
      {{"W", "D"}, {d, d}}, {{"Up", "A"}, {-d, d}}, {{"A", "D"}, {0, 0}}, {{"W", "S", "Right"}, {1, 0}},
  };
  for (const Case& c : cases) {
    Hold(c.keys, true);
    Frames(1);
    ExpectNear(input->Direction(), c.direction, c.keys.front());
    ExpectNear(stick->Direction(), c.direction, "the drawn stick shows the keys' direction");
    // Letting go centres the direction before the next case. From the centre a key takes effect
    // within one frame, whereas a change between held keys turns gradually and would need more.
    Hold(c.keys, false);
    Frames(1);
    ExpectNear(input->Direction(), Vec2(0), "letting go centres it");
    ExpectNear(stick->Direction(), Vec2(0), "and the drawn stick");
  }
}

TEST_F(ShipTest, KeysTurnTheDirectionSmoothlyAndTheShipFollows) {
  Build();
  Hold({"W"}, true);
  Frames(2);
  // Both key changes are fed before the next frame, so the steering goes straight from W to D and
  // never passes through the centre.
  Hold({"W"}, false);
  Hold({"D"}, true);
  Frames(1);
  const Vec2 partway = input->Direction();
  // The length stays 1 on the way because the direction is rotated; a straight blend from (0, 1)
  // to (1, 0) would shorten it. One frame of 0.02 s turns 540 * 0.02 = 10.8 degrees, from 90 to
  // 79.2.
  EXPECT_NEAR(glm::length(partway), 1, 1e-4);
  EXPECT_NEAR(glm::degrees(std::atan2(partway.y, partway.x)), 90 - 540 * 0.02f, 0.1) << "540 degrees a second towards D";
  // With the frame above this makes nine, enough for 97.2 degrees; eight would stop at 86.4, short
  // of the quarter turn.
  Frames(8);
  ExpectNear(input->Direction(), Vec2(1, 0), "a quarter turn takes 1/6 s");
  Frames(2);
  EXPECT_NEAR(glm::dot(ship->transform().Forward(), Vec3(1, 0, 0)), 1, 1e-3) << "the ship steers by the keys";
  EXPECT_NEAR(Speed(), 8, 1e-3);
  Hold({"D"}, false);
}

TEST_F(ShipTest, AHeldStickWinsOverTheKeys) {
  Build();
  Hold({"W"}, true);
  Frames(1);
  // A scripted stick (the scenario runner's) and a finger on the stick both count as a hand on it.
  Input::SetScriptedStick(Vec2(-1, 0));
  stick->SetDirection(Vec2(-1, 0));
  Frames(3);
  ExpectNear(input->Direction(), Vec2(-1, 0), "the scripted stick");
  Input::ClearScriptedStick();
  // One frame is enough here, so the keys' direction does not turn from where the stick pointed:
  // at 540 degrees a second it would have covered only 10.8 of the 90 degrees.
  Frames(1);
  ExpectNear(input->Direction(), Vec2(0, 1), "the keys again once the stick is let go");

  engine::PointerEventData press;
  press.pointerId = 0;
  stick->OnPointerDown(press);
  ASSERT_TRUE(stick->Held());
  // W is still down, so this direction can hold only because the press above counts as a hand on
  // the stick.
  stick->SetDirection(Vec2(0, -1));
  Frames(3);
  ExpectNear(input->Direction(), Vec2(0, -1), "a finger on the stick");
  ExpectNear(stick->Direction(), Vec2(0, -1), "the keys do not move a held stick's handle");
  stick->OnPointerUp(press);
  Hold({"W"}, false);
}

TEST_F(ShipTest, TheLeavePortButtonGivesTheSteeringBackAndPointsTheCameraAtTheShip) {
  Build();
  engine::GameObject& managerObject = scene().CreateGameObject("LevelManager");
  LevelManager& manager = managerObject.AddComponent<LevelManager>();
  LevelLinks& links = ship->transform().Parent()->gameObject().AddComponent<LevelLinks>();
  links.player = ship;
  links.playerMoveController = mover;
  engine::GameObject& button = scene().CreateGameObject("LeavePort");
  ExitShopClick& exit = button.AddComponent<ExitShopClick>();
  // The layout is set before the event fires, so that the level start can lead to this ship's
  // links.
  manager.currentLevel = &ship->transform().Parent()->gameObject();
  manager.levelStart.Invoke();
  ASSERT_EQ(exit.moveController.Get(), mover) << "linked to the new layout's ship at the level start";

  engine::GameObject& dock = scene().CreateGameObject("Dock");
  dock.transform().SetPosition(Vec3(0.3f, 0.5f, 0));
  engine::GameObject& pose = scene().CreateGameObject("Pose");
  mover->ChangeMoveStatus(false);
  mover->MoveToTarget(&dock.transform());
  camera->SetTarget(&pose.transform());
  camera->SetPort(true);
  // Five frames leave the ship still on its way to the dock. The check below makes sure of that,
  // or the later one that settling has ended would prove nothing.
  Frames(5);
  ASSERT_TRUE(mover->Settling());
  std::vector<bool> heard;
  // The callback has a name so that the same one can be removed again. ArrivalPort is static and
  // the lambda refers to a local vector, so it must not stay subscribed after the test.
  engine::Callback<bool> listen([&](bool inPort) { heard.push_back(inPort); });
  Port::ArrivalPort.Add(listen);
  exit.OnClick();
  camera->SetPortOff();  // the button's call list has both
  Port::ArrivalPort.Remove(listen);
  EXPECT_THAT(heard, ::testing::ElementsAre(false));
  EXPECT_EQ(camera->target.Get(), &ship->transform());
  EXPECT_FALSE(camera->portEnter);
  EXPECT_TRUE(mover->IsCanMove());
  EXPECT_FALSE(mover->Settling());
  // Five frames of 0.02 s at speed 8 cover up to 0.8, so passing 0.5 shows the ship really sails.
  // Stick y moves it along world z.
  Stick(Vec2(0, 1));
  Frames(5);
  EXPECT_GT(ship->transform().Position().z, 0.5f);
}

}  // namespace
}  // namespace shiptest

namespace shiptest {
namespace {

// The shipped stick under the data settings: with ShowJoystick off it is not drawn (its touch area
// is see-through and its ring and knob are switched off) and it still steers.
TEST(ShippedJoystick, ShowJoystickDrawsItAndEitherWayItSteers) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    engine::testing::ResetWorld();
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    auto stickTemplate = engine::Assets::Load<engine::Template>("Game/Joystick.json");
    ASSERT_TRUE(stickTemplate && stickTemplate->Root());
    engine::GameObject& canvas = engine::Scene::Active().CreateGameObject("Canvas");
    engine::GameObject& stickObject = engine::Instantiate(*stickTemplate->Root(), &canvas.transform());
    DataInstaller settings;
    settings.JoystickControl = true;
    settings.ShowJoystick = show;
    // The settings act on the objects of the scene, so the stick has to be in it already.
    settings.Apply(engine::Scene::Active());
    auto* touchArea = stickObject.GetComponent<engine::UiImage>();
    ASSERT_NE(touchArea, nullptr);
    EXPECT_TRUE(touchArea->Enabled()) << "the touch area always takes touches";
    EXPECT_EQ(touchArea->GetColor().a, 0) << "and is never drawn";
    for (const char* part : {"Ring", "Ring/Knob"})
      EXPECT_EQ(stickObject.transform().Find(part)->gameObject().GetComponent<engine::UiImage>()->Enabled(), show) << part;
    auto* stick = stickObject.GetComponent<engine::Joystick>();
    // In port the ring goes (the stick steers nothing there) and comes back when the camera leaves.
    engine::GameObject& cam = engine::Scene::Active().CreateGameObject("Main Camera");
    CameraController& camera = cam.AddComponent<CameraController>();
    JoystickInput& input = engine::Scene::Active().CreateGameObject("GameManager").AddComponent<JoystickInput>();
    ASSERT_EQ(input.Joystick(), stick);
    engine::GameObject& ring = stickObject.transform().Find("Ring")->gameObject();
    // Port and setting use separate switches: port turns the ring's object off, the setting only
    // its image. That is why the object is active again after port even when show is false. The
    // camera's flag takes a frame to reach the ring.
    camera.SetPort(true);
    engine::testing::RunFrames(1);
    EXPECT_FALSE(ring.ActiveSelf());
    camera.SetPort(false);
    engine::testing::RunFrames(1);
    EXPECT_TRUE(ring.ActiveSelf());
    engine::PointerEventData press;
    stick->OnPointerDown(press);
    stick->SetDirection(engine::Vec2(0, 1));
    EXPECT_TRUE(stick->Held());
    EXPECT_EQ(stick->Direction(), engine::Vec2(0, 1));
  }
}

}  // namespace
}  // namespace shiptest

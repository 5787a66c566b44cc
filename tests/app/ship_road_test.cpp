// The ship on the Game scene, played by the real executable headless with real inputs: it sails
// under the stick and pays fuel only while the stick is pushed; a port takes it in, docks it and
// holds it; the leave-port button gives the steering back.
#include "game_run.h"

#include <gmock/gmock.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gamerun::Snapshot;
using nlohmann::json;

// Drives the game executable through timed scenarios and judges it by snapshots of scene objects
// dumped at named moments. The tests play twice with seed 1: first a short look in which no input
// is given, then the real run, whose stick or pointer values are worked out from positions seen in
// the look. Both runs must start alike for those values to fit, so the seed has to be the same in
// both. Speed and fuel use are measured as the difference between two dumps one second apart.
constexpr float kShipSpeed = 9;      // units a second under a pushed stick (the ship template's)
constexpr float kFuelPerSecond = 5;  // 0.1 a physics step, 50 steps a second
const char* const kShip = "EvenLevel/Ship";
const char* const kStick = "Canvas/Joystick";
const char* const kLeavePort = "Canvas/ShopPanel/LeavePort";

class ShipRoad : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so a missing binary gives one clear
  // message. The folder name holds the process id and the test's name, which keeps tests run in
  // parallel apart; it is emptied first in case an earlier process with the same id left files in
  // it.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(gamerun::kBinary)) << gamerun::kBinary << " is not built";
    dir_ = fs::temp_directory_path() /
           fmt::format("harbor-ship-road-{}-{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs one scenario and returns its snapshots by dump name, with the state at the end under
  // "final". Only the objects listed here are asked for, so a test that reads another object must
  // add its path. The counter goes up before the call, giving a test's two runs the numbers 1 and
  // 2 in their shared folder.
  std::map<std::string, Snapshot> Play(json scenario) {
    const json watched = {"EvenLevel",
                          kShip,
                          kStick,
                          "Canvas/Joystick/Ring",
                          "EvenLevel/Ports/*",
                          "EvenLevel/Ports/*/Dock",
                          "EvenLevel/Ports/*/CameraPose",
                          "Main Camera",
                          "Canvas/FuelPanel",
                          "Canvas/FuelPanel/Back/Gauge"};
    return gamerun::Play(std::move(scenario), watched, dir_, ++runs_);
  }

  // The level before anything moves, and the nearest port's path.
  Snapshot Look(std::string& port) {
    // The run ends at 0.2 s, before the 0.3 s at which the tests give their first input. The
    // snapshot is copied out because the returned map is gone after this statement.
    Snapshot s = Play({{"seed", 1}, {"until", 0.2}})["final"];
    const std::string ref = s.Fields("EvenLevel", "OrderController")["_closestPort"];
    // The reference is an object path, a colon and more; only the path is kept, since "/Dock" and
    // "/CameraPose" are appended to it. Without a colon the whole text would be kept.
    port = ref.substr(0, ref.find(':'));
    return s;
  }

  static float Fuel(const Snapshot& s) { return s.Fields(kShip, "Fuel")["_curretFuel"].get<float>(); }
  static bool CanMove(const Snapshot& s) { return s.Fields(kShip, "PlayerMoveController")["_isCanMove"].get<bool>(); }
  // Distance on the x-z plane; a difference in height does not count.
  static float Flat(engine::Vec3 a, engine::Vec3 b) { return glm::distance(engine::Vec2(a.x, a.z), engine::Vec2(b.x, b.z)); }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(ShipRoad, SailsUnderTheStickAndPaysFuelOnlyWhileItIsPushed) {
  std::string port;
  const Snapshot look = Look(port);
  const engine::Vec3 start = look.Position(kShip);
  const engine::Vec3 dock = look.Position(port + "/Dock");
  // World x becomes the stick's x and world z its y, the mapping the tests use throughout.
  engine::Vec2 d(dock.x - start.x, dock.z - start.z);
  // The stick is pushed from 0.3 to 1.7 s, about 12.6 units at 9 units a second, so 30 leaves a
  // wide margin before the port could take over the steering.
  ASSERT_GT(glm::length(d), 30) << "room to sail towards the nearest port for 1.5 s without reaching it";
  d = glm::normalize(d);
  // The first dump comes 0.3 s after the push and the second exactly one second later, so their
  // difference is a rate per second without the start-up. The centred pair is likewise taken after
  // the stick has been let go.
  const json steps = {{{"at", 0.3}, {"stick", {d.x, d.y}}}, {{"at", 0.6}, {"dump", "pushed0"}},
                      {{"at", 1.6}, {"dump", "pushed1"}},   {{"at", 1.7}, {"stick", nullptr}},
                      {{"at", 1.9}, {"dump", "centred0"}},  {{"at", 2.9}, {"dump", "centred1"}}};
  auto shots = Play({{"seed", 1}, {"until", 3}, {"steps", steps}});
  // Indexing the map with a name that was not dumped adds an empty snapshot instead of failing,
  // which is why the ship's presence is asserted next.
  const Snapshot &p0 = shots["pushed0"], &p1 = shots["pushed1"], &c0 = shots["centred0"], &c1 = shots["centred1"];
  ASSERT_NE(p0.Object(kShip), nullptr);

  const engine::Vec3 moved = p1.Position(kShip) - p0.Position(kShip);
  // A physics step covers 9 / 50 = 0.18 units, so the tolerance allows one step more or less
  // between the dumps.
  EXPECT_NEAR(glm::length(moved), kShipSpeed, 0.25f) << "a second of full speed";
  EXPECT_NEAR(glm::dot(glm::normalize(engine::Vec2(moved.x, moved.z)), d), 1, 1e-3) << "along the stick";
  const float heading = p1.Euler(kShip).y;
  // Heading 0 points along +z and grows towards +x, hence atan2 with x first: a stick of (1, 0)
  // means 90 degrees. The remainder brings the difference into -180..180, so 359.9 and -0.1 count
  // as the same heading.
  EXPECT_NEAR(std::remainder(heading - glm::degrees(std::atan2(d.x, d.y)), 360.f), 0, 0.5f) << "bow first";
  // The tolerance lets one step of 0.1 fall on either side of a dump, but not two.
  EXPECT_NEAR(Fuel(p0) - Fuel(p1), kFuelPerSecond, 0.15f) << "one fuel step per physics step while pushed";

  EXPECT_NEAR(Flat(c0.Position(kShip), c1.Position(kShip)), 0, 1e-3) << "a centred stick stops the ship";
  EXPECT_FLOAT_EQ(Fuel(c0), Fuel(c1)) << "and costs nothing";
  EXPECT_TRUE(CanMove(c1));
  const json camera = c1.Fields("Main Camera", "CameraController");
  const engine::Vec3 offset = gamerun::Vec(camera["offset"]);
  EXPECT_NEAR(camera["currentOffsetWhileMoving"].get<float>(), 0, 1e-4) << "at rest the camera is down again";
  // At rest the camera comes back over the ship as the lead it took ahead of the bow dies away.
  const float away0 = glm::distance(c0.Position("Main Camera"), c0.Position(kShip) + offset);
  // Both distances are measured from the camera's resting place, the ship's position plus the
  // offset, 0.2 s and 1.2 s after the stick was centred.
  const float away1 = glm::distance(c1.Position("Main Camera"), c1.Position(kShip) + offset);
  EXPECT_GT(away0, 1) << "sailing, the camera looked ahead of the ship";
  EXPECT_LT(away1, away0 * 0.4f) << "the camera trails the ship again";
  EXPECT_GT(p1.Fields("Main Camera", "CameraController")["currentOffsetWhileMoving"].get<float>(),
            camera["maxOffsetWhileMoving"].get<float>() - 0.1f)
      << "and rose while it sailed";
}

TEST_F(ShipRoad, APortDocksTheShipAndTheLeavePortButtonGivesTheSteeringBack) {
  std::string port;
  const Snapshot look = Look(port);
  const engine::Vec3 start = look.Position(kShip);
  const engine::Vec3 dock = look.Position(port + "/Dock");
  engine::Vec2 d = glm::normalize(engine::Vec2(dock.x - start.x, dock.z - start.z));
  // Steering stops 3 units short of the dock: from 48 units away, (48 - 3) / 9 = 5 s of sailing.
  const double sail = (Flat(start, dock) - 3) / kShipSpeed;  // the trigger volume reaches out past the dock
  // The push starts at 0.3 s, and 4 s are left for docking and the camera's flight. Later steps
  // are timed from this moment, so they shift with the distance to the port.
  const double docked = 0.3 + sail + 4;
  json steps = {{{"at", 0.3}, {"stick", {d.x, d.y}}},
                {{"at", 0.3 + sail}, {"stick", nullptr}},
                {{"at", docked}, {"dump", "docked"}},
                // Pushing the stick while docked does nothing.
                {{"at", docked + 0.1}, {"stick", {-d.x, -d.y}}},
                {{"at", docked + 0.9}, {"dump", "pushedInPort"}},
                {{"at", docked + 1.0}, {"stick", nullptr}},
                {{"at", docked + 1.1}, {"tap", kLeavePort}},
                {{"at", docked + 1.3}, {"stick", {-d.x, -d.y}}},
                {{"at", docked + 1.4}, {"dump", "leaving"}},
                {{"at", docked + 2.4}, {"dump", "left"}},
                {{"at", docked + 4.4}, {"dump", "out"}},
                {{"at", docked + 4.5}, {"stick", nullptr}}};
  auto shots = Play({{"seed", 1}, {"until", docked + 4.6}, {"steps", steps}});
  const Snapshot &in = shots["docked"], &pushed = shots["pushedInPort"], &leaving = shots["leaving"], &left = shots["left"],
                 &out = shots["out"];
  ASSERT_NE(in.Object(kShip), nullptr);

  EXPECT_NEAR(Flat(in.Position(kShip), in.Position(port + "/Dock")), 0, 0.05f) << "settled at the dock";
  EXPECT_NEAR(std::remainder(in.Euler(kShip).y - in.Euler(port + "/Dock").y, 360.f), 0, 1) << "heading as the dock";
  EXPECT_FALSE(CanMove(in));
  EXPECT_TRUE(in.Fields(kShip, "Fuel")["onPort"].get<bool>());
  EXPECT_EQ(in.Fields(kShip, "Fuel")["_curretFuel"], in.Fields(kShip, "Fuel")["_maxFuelReserve"]) << "the port filled the tank";
  EXPECT_TRUE(in.Fields("Main Camera", "CameraController")["portEnter"].get<bool>());
  EXPECT_NEAR(glm::distance(in.Position("Main Camera"), in.Position(port + "/CameraPose")), 0, 0.05f)
      << "the camera flew to the port's pose";
  EXPECT_FALSE(in.Active("Canvas/FuelPanel")) << "the gauge hides in port";

  // The stick had been pushed for 0.8 s by this dump, which would have carried a free ship about 7
  // units.
  EXPECT_NEAR(Flat(pushed.Position(kShip), in.Position(kShip)), 0, 0.05f) << "the stick does not move a docked ship";
  EXPECT_EQ(pushed.Fields(kShip, "Fuel")["_curretFuel"], in.Fields(kShip, "Fuel")["_curretFuel"]);

  EXPECT_TRUE(CanMove(leaving)) << "the leave-port button gives the steering back";
  EXPECT_FALSE(leaving.Fields("Main Camera", "CameraController")["portEnter"].get<bool>());
  EXPECT_NEAR(Flat(left.Position(kShip), leaving.Position(kShip)), kShipSpeed, 0.3f) << "and the ship sails off";
  EXPECT_TRUE(left.Active("Canvas/FuelPanel")) << "the gauge is back once the camera has turned";
  // Inside the port's trigger volume the tank stays full; out of it every pushed step costs again.
  EXPECT_FALSE(out.Fields(kShip, "Fuel")["onPort"].get<bool>());
  // The last dump is 3 s after "leaving", time enough to sail out of the trigger volume and burn
  // some fuel.
  EXPECT_LT(Fuel(out), Fuel(leaving)) << "out of port the fuel is used again";
}

// A finger (or the mouse) on the stick steers as the scripted stick does: pressing the ring and
// dragging up sails the ship up the screen at full speed; lifting the finger stops it.
TEST_F(ShipRoad, AFingerOnTheStickSteersTheShip) {
  std::string port;
  const Snapshot look = Look(port);
  // The look is needed here for the ring's place, not the port's: the drag is given as a pointer
  // position relative to it.
  const engine::Vec3 ring = look.Position(std::string(kStick) + "/Ring");
  ASSERT_FALSE(std::isnan(ring.x));
  // The drag goes 20 right and 80 up, so the direction has both parts and the check along the
  // stick covers x as well as z.
  const json steps = {{{"at", 0.3}, {"press", std::string(kStick) + "/Ring"}},
                      {{"at", 0.35}, {"pointer", {ring.x + 20, ring.y + 80}}, {"phase", "Moved"}},
                      {{"at", 0.6}, {"dump", "held0"}},
                      {{"at", 1.6}, {"dump", "held1"}},
                      {{"at", 1.7}, {"release", std::string(kStick) + "/Ring"}},
                      {{"at", 1.9}, {"dump", "lifted0"}},
                      {{"at", 2.4}, {"dump", "lifted1"}}};
  auto shots = Play({{"seed", 1}, {"until", 2.5}, {"steps", steps}});
  const Snapshot &h0 = shots["held0"], &h1 = shots["held1"], &l0 = shots["lifted0"], &l1 = shots["lifted1"];
  // The stick's two numbers are spread to (x, 0, y) so that they can be compared with a movement
  // in the world.
  const engine::Vec3 direction = gamerun::Vec(
      json::array({h0.Fields(kStick, "Joystick")["direction"][0], 0, h0.Fields(kStick, "Joystick")["direction"][1]}));
  EXPECT_GT(direction.z, 0.5f) << "dragged up: the stick points up";
  const engine::Vec3 moved = h1.Position(kShip) - h0.Position(kShip);
  EXPECT_NEAR(glm::length(moved), kShipSpeed, 0.25f) << "full speed, however far the stick is pushed";
  // The stick's direction is normalized because its length need not be 1. The movement keeps its
  // height here, so a climb or a dip would lower the product too.
  EXPECT_NEAR(glm::dot(glm::normalize(moved), glm::normalize(direction)), 1, 1e-3) << "along the stick";
  EXPECT_LT(Fuel(h1), Fuel(h0));
  EXPECT_EQ(l0.Fields(kStick, "Joystick")["direction"], json::array({0.0, 0.0})) << "lifting the finger centres the stick";
  EXPECT_NEAR(Flat(l0.Position(kShip), l1.Position(kShip)), 0, 1e-3) << "and stops the ship";
}

}  // namespace

// The main road of the Game scene, played by the real executable headless with real inputs: the
// stick steers, the leave-port button is tapped. Each test first looks at the level (where the ship,
// the ports and their docks are), then writes a scenario that sails there, and reads the dumps.
// Where an order's arrival is drawn at random, the test looks for a seed whose draw it can sail to
// in a straight line, so the road does not depend on how many random numbers others draw.
//
// Sections: the compass and the mission label at the start · layouts by the stored level · a delivery
// · a dry tank · the level's end through the passage.
#include "engine/core/math.h"
#include "game_run.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kShipSpeed = 9;  // units per second under a pushed stick (the ship template's)

// The English text of a language key, from the shipped file.
std::string English(const std::string& key) {
  std::ifstream in(fs::path(HARBOR_SOURCE_CONTENT) / "Resources" / "Lang" / "English.txt");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "(no " + key + ")";
}

using gamerun::Snapshot;

class GameRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(gamerun::kBinary)) << gamerun::kBinary << " is not built";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-road-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a scenario on the Game scene with a fresh store; the snapshots by name.
  std::map<std::string, Snapshot> Play(json scenario) {
    // What the tests read; every snapshot of every object would make each dump megabytes.
    const json watched = {"EvenLevel",
                          "OddLevel",
                          "*Level/Ship",
                          "*Level/Ship/CompassArrow",
                          "*Level/Ports/*",
                          "*Level/Ports/*/Dock",
                          "*Level/Gate",
                          "Canvas/MissionLabel/Text",
                          "Canvas/MissionLabel/Boxes/Count"};
    return gamerun::Play(std::move(scenario), watched, dir_, ++runs_);
  }

  // The level as it stands before anything moves.
  Snapshot Look(int storedLevel = 0) {
    json s = {{"seed", 1}, {"until", 0.2}, {"prefs", {{"CurrentLevel", storedLevel}}}};
    return Play(s)["final"];
  }

  // Stick steps that sail in a straight line from `from` to `to` (they stop short by `stopShort`
  // units: a port's trigger volume reaches out from its dock), starting at `at`; returns the end.
  static double Sail(json& steps, double at, engine::Vec3 from, engine::Vec3 to, float stopShort) {
    engine::Vec2 d(to.x - from.x, to.z - from.z);
    const float length = glm::length(d);
    d /= length;
    const double t = std::max(0.f, length - stopShort) / kShipSpeed;
    steps.push_back({{"at", at}, {"stick", {d.x, d.y}}});
    steps.push_back({{"at", at + t}, {"stick", nullptr}});
    return at + t;
  }

  std::string Root(const Snapshot& s) const {
    for (const json& o : s.j["objects"]) {
      const std::string p = o["path"];
      if (p == "EvenLevel" || p == "OddLevel") return p;
    }
    return "(no layout)";
  }
  static std::string PortPath(const std::string& ref) { return ref.substr(0, ref.find(':')); }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(GameRoad, CompassPointsAtTheNearestPortFromTheStartAndTheLabelNamesIt) {
  Snapshot s = Look();
  const engine::Vec3 ship = s.Position("EvenLevel/Ship");
  std::string nearest;
  float best = INFINITY;
  for (int i = 0; i < 5; ++i) {
    const std::string port = fmt::format("EvenLevel/Ports/Port{}", i);
    ASSERT_NE(s.Object(port), nullptr) << port;
    const float d = glm::distance(ship, s.Position(port));
    if (d < best) best = d, nearest = port;
  }
  EXPECT_EQ(s.Fields("EvenLevel/Ship/CompassArrow", "Compass")["_port"], nearest + ":Transform");
  EXPECT_EQ(s.Fields("EvenLevel", "OrderController")["_portArrival"], nullptr);
  // No order yet: the label names the port the compass points at.
  const std::string nearestKey = s.Fields(nearest, "Port")["nameKey"];
  EXPECT_EQ(s.Fields("Canvas/MissionLabel/Text", "TextLabel")["text"], "Pick up cargo at " + English(nearestKey));
  // The arrow's heading is the way to that port.
  const engine::Vec3 to = s.Position(nearest) - ship;
  const float yaw = s.Object("EvenLevel/Ship/CompassArrow")->at("euler")[1].get<float>();
  const float want = std::atan2(to.x, to.z) * 180 / 3.14159265f;
  EXPECT_NEAR(std::remainder(yaw - want, 360.f), 0, 0.5f);
}

TEST_F(GameRoad, StoredLevelParityBuildsTheLayouts) {
  const std::pair<int, const char*> cases[] = {{0, "EvenLevel"}, {1, "OddLevel"}, {2, "EvenLevel"}, {3, "OddLevel"}};
  for (const auto& [stored, layout] : cases) EXPECT_EQ(Root(Look(stored)), layout) << "CurrentLevel " << stored;
}

// Sails from the start into the nearest port, waits for the load, taps the leave-port button, sails
// to the arrival port and stays while it unloads and the next order begins.
TEST_F(GameRoad, DeliveryFromTheNearestPortUnloadsBoxByBoxAndStartsTheNextOrderThere) {
  const Snapshot look = Look();
  const engine::Vec3 ship = look.Position("EvenLevel/Ship");
  const std::string first = PortPath(look.Fields("EvenLevel", "OrderController")["_closestPort"]);
  const engine::Vec3 dock = look.Position(first + "/Dock");

  json steps = json::array();
  const double docked = Sail(steps, 0.3, ship, dock, 4) + 4;  // the load takes 2.2 s after the reception
  steps.push_back({{"at", docked}, {"dump", "loaded"}});
  steps.push_back({{"at", docked + 0.1}, {"tap", "Canvas/ShopPanel/LeavePort"}});

  // Find a seed whose first order goes to a port that lies straight ahead of this one's dock.
  const std::vector<std::string> reachable = {"EvenLevel/Ports/Port1"};
  std::optional<int> seed;
  std::string arrival;
  for (int s = 1; s <= 40 && !seed; ++s) {
    auto shots = Play({{"seed", s}, {"until", docked + 0.2}, {"steps", steps}});
    ASSERT_TRUE(shots.count("loaded"));
    const Snapshot& loaded = shots["loaded"];
    const json orders = loaded.Fields("EvenLevel", "OrderController");
    ASSERT_EQ(orders["_portDeparture"], first + ":Port") << "the first port reached gives the order";
    ASSERT_NE(orders["_portArrival"], nullptr);
    ASSERT_NE(orders["_portArrival"], first + ":Port") << "never back where the boxes come from";
    const json hold = loaded.Fields("EvenLevel/Ship", "CargoContainer");
    ASSERT_EQ(hold["_isCargo"], true);
    ASSERT_EQ(hold["Cargoes"].size(), 10u);
    EXPECT_EQ(loaded.Fields(first, "Port")["Cargoes"].size(), 0u) << "the stack went into the hold";
    const std::string drawn = PortPath(orders["_portArrival"]);
    const std::string key = loaded.Fields(drawn, "Port")["nameKey"];
    EXPECT_EQ(loaded.Fields("Canvas/MissionLabel/Text", "TextLabel")["text"], "Deliver to " + English(key));
    EXPECT_EQ(loaded.Fields("Canvas/MissionLabel/Boxes/Count", "TextLabel")["text"], "10") << "the boxes aboard";
    if (std::find(reachable.begin(), reachable.end(), drawn) != reachable.end()) seed = s, arrival = drawn;
  }
  ASSERT_TRUE(seed) << "no seed in 1-40 sends the first order to a port in a straight line";

  const double arrived = Sail(steps, docked + 0.5, dock, look.Position(arrival + "/Dock"), 4);
  // Look every 0.1 s from before the reception until the next order has loaded.
  const int looks = 80;
  for (int k = 0; k < looks; ++k) steps.push_back({{"at", arrived - 1 + 0.1 * k}, {"dump", fmt::format("look{:02}", k)}});
  auto shots = Play({{"seed", *seed}, {"until", arrived + 7.5}, {"steps", steps}});
  std::vector<size_t> aboard;
  for (int k = 0; k < looks; ++k)
    aboard.push_back(shots[fmt::format("look{:02}", k)].Fields("EvenLevel/Ship", "CargoContainer")["Cargoes"].size());
  // Ten aboard, then fewer and fewer down to none, then the next port's ten.
  const auto unloadStart = std::find_if(aboard.begin(), aboard.end(), [](size_t n) { return n < 10; });
  ASSERT_NE(unloadStart, aboard.end()) << ::testing::PrintToString(aboard);
  const auto empty = std::find(unloadStart, aboard.end(), 0u);
  ASSERT_NE(empty, aboard.end()) << ::testing::PrintToString(aboard);
  EXPECT_TRUE(std::is_sorted(unloadStart, empty + 1, std::greater<size_t>())) << ::testing::PrintToString(aboard);
  std::set<size_t> between(unloadStart, empty);
  EXPECT_GE(between.size(), 5u) << "the boxes leave one by one: " << ::testing::PrintToString(aboard);
  const Snapshot& next = shots["final"];
  const json orders = next.Fields("EvenLevel", "OrderController");
  EXPECT_EQ(orders["_portDeparture"], arrival + ":Port") << "the next order starts where the last one ended";
  EXPECT_NE(orders["_portArrival"], nullptr);
  EXPECT_NE(orders["_portArrival"], arrival + ":Port");
  EXPECT_EQ(next.Fields("EvenLevel/Ship", "CargoContainer")["Cargoes"].size(), 10u) << "the arrival port's own stack is aboard";
  EXPECT_EQ(next.Fields("EvenLevel/Ship", "Fuel")["_curretFuel"], next.Fields("EvenLevel/Ship", "Fuel")["_maxFuelReserve"]);
  // The coins: one per box, worth the level's price for one box each, paid as each lands on the
  // counter (none has landed when the first box leaves), all of them by the end.
  std::ifstream balanceFile(fs::path(HARBOR_SOURCE_CONTENT) / "Game" / "LevelDataEven.json");
  const int price = json::parse(balanceFile)["priceForOneBox"];
  const size_t firstOff = static_cast<size_t>(unloadStart - aboard.begin());
  EXPECT_EQ(shots[fmt::format("look{:02}", firstOff)].j["prefs"].value("CoinsCount", 0), 0);
  EXPECT_EQ(next.j["prefs"].value("CoinsCount", 0), 10 * price);
}

// A tank that runs dry in open water: "FIND" in the log, the cargo gone, the order cancelled, and
// the ship taken to the nearest port's dock by the navigation agent.
TEST_F(GameRoad, DryTankLosesTheCargoAndTakesTheShipToTheNearestDock) {
  const Snapshot look = Look();
  const engine::Vec3 ship = look.Position("EvenLevel/Ship");
  const std::string first = PortPath(look.Fields("EvenLevel", "OrderController")["_closestPort"]);
  const engine::Vec3 dock = look.Position(first + "/Dock");
  json steps = json::array();
  const double docked = Sail(steps, 0.3, ship, dock, 4) + 4;
  steps.push_back({{"at", docked}, {"tap", "Canvas/ShopPanel/LeavePort"}});
  // Laps of open water west of the port until the tank (28 s of steering) is dry.
  const engine::Vec3 lap[] = {{-30, 0, -56}, {-30, 0, -80}, {-60, 0, -80}, {-60, 0, -56}};
  engine::Vec3 at = dock;
  double t = docked + 0.3;
  for (int leg = 0; leg < 11; ++leg) {
    t = Sail(steps, t, at, lap[leg % 4], 0);
    at = lap[leg % 4];
  }
  const int looks = static_cast<int>((t - docked) / 0.25);
  for (int k = 0; k < looks; ++k) steps.push_back({{"at", docked + 0.25 * k}, {"dump", fmt::format("look{:03}", k)}});
  auto shots = Play({{"seed", 3}, {"until", t + 12}, {"steps", steps}});
  const Snapshot& end = shots["final"];
  ASSERT_TRUE(end.Logged("FIND"));
  // The first look after the tank ran dry.
  int dryLook = 0;
  while (dryLook < looks && !shots[fmt::format("look{:03}", dryLook)].Logged("FIND")) ++dryLook;
  ASSERT_LT(dryLook, looks);
  EXPECT_GT(dryLook * 0.25, 24) << "28 s of steering empty the tank";
  const Snapshot& dry = shots[fmt::format("look{:03}", dryLook)];
  EXPECT_EQ(dry.Fields("EvenLevel/Ship", "CargoContainer")["Cargoes"].size(), 0u);
  EXPECT_EQ(dry.Fields("EvenLevel/Ship", "CargoContainer")["_isCargo"], false);
  EXPECT_EQ(dry.Fields("EvenLevel", "OrderController")["_portArrival"], nullptr);

  // Nearest to where the tank ran dry (the order controller's last search).
  const std::string nearest = PortPath(end.Fields("EvenLevel", "OrderController")["_closestPort"]);
  const engine::Vec3 stop = end.Position(nearest + "/Dock");
  const engine::Vec3 shipAt = end.Position("EvenLevel/Ship");
  EXPECT_LT(glm::distance(engine::Vec2(shipAt.x, shipAt.z), engine::Vec2(stop.x, stop.z)), 2.5f) << nearest;
  for (int i = 0; i < 5; ++i) {
    const std::string port = fmt::format("EvenLevel/Ports/Port{}", i);
    EXPECT_GE(glm::distance(dry.Position(port), dry.Position("EvenLevel/Ship")) + 1e-3f,
              glm::distance(dry.Position(nearest), dry.Position("EvenLevel/Ship")))
        << port << " was nearer than " << nearest;
  }
}

// With the last ship model the gate is open from the start: sailing through the passage stores the
// next level and the reload builds the odd layout. With the first model the gate stops the ship.
// The way winds through the four straits, round each reef's open end, clear of the docks; a
// tester's call fills the tank at every turn. A shark or a wave may push the ship off the line, so
// the first seed of a few whose ship gets up to the closed gate is taken.
TEST_F(GameRoad, ShipThroughTheOpenPassageEndsTheLevelAndAClosedGateStopsIt) {
  const Snapshot look = Look();
  const engine::Vec3 gate = look.Position("EvenLevel/Gate");
  const engine::Vec3 turns[] = {{-80, 0, -64}, {90, 0, -64}, {90, 0, -14},    {-90, 0, -14},   {-90, 0, 14},
                                {90, 0, 14},   {90, 0, 64},  {gate.x, 0, 64}, {gate.x, 0, 112}};
  json steps = json::array();
  engine::Vec3 at = look.Position("EvenLevel/Ship");
  double t = 0.3;
  for (const engine::Vec3& turn : turns) {
    steps.push_back({{"at", t}, {"call", "EvenLevel/Ship:Fuel.RestoreFuel"}});
    t = Sail(steps, t, at, turn, 0);
    at = turn;
  }
  auto play = [&](int seed, int shipLevel) {
    return Play({{"seed", seed}, {"until", t + 1.5}, {"prefs", {{"ShipLevel", shipLevel}}}, {"steps", steps}})["final"];
  };
  // A seed whose ship reaches the gate with the first model (and stays in the level there)...
  std::optional<int> seed;
  for (int s = 1; s <= 8 && !seed; ++s) {
    const Snapshot closed = play(s, 0);
    ASSERT_EQ(closed.j["prefs"].value("CurrentLevel", 0), 0) << "the closed gate never ends the level";
    ASSERT_EQ(Root(closed), "EvenLevel");
    if (closed.Position("EvenLevel/Ship").z > 90) seed = s;
  }
  ASSERT_TRUE(seed) << "no seed in 1-8 took the ship up to the gate";
  // ...passes it with the last model.
  const Snapshot open = play(*seed, 3);
  EXPECT_EQ(open.j["prefs"].value("CurrentLevel", 0), 1);
  EXPECT_EQ(Root(open), "OddLevel");
}

}  // namespace

// The coins, the shop and the menus in the Game scene, played by the real executable headless with
// taps on the real buttons; the dumps show the stored values and which menus are open.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each Play runs this program as a process of its own, so the tests judge it by its exit status
// and its dump alone.
const fs::path kBinary = fs::path(HARBOR_BINARY_DIR) / "harbor-run";
const char* const kStart = "Dialogs/StartGameMenu/TapToStart";
// A plain character pointer, so one side has to be made a std::string before text can be added to
// it.
const char* const kShipPage = "Canvas/ShopPanel/Pages/Ship";

// Expected prices are read from the shipped data, so new prices need no new numbers here. The file
// is the even levels' one, which fits because the tests that use it shop at level 0 or 2.
json Balance() {
  std::ifstream in(fs::path(HARBOR_SOURCE_CONTENT) / "Game" / "LevelDataEven.json");
  return json::parse(in);
}

// One snapshot with lookups by object path. Tests first assert that the snapshot's name is in the
// map: indexing the map with a missing name would add a Shot whose json is null, and the lookups
// would then throw.
struct Shot {
  json j;
  // The pointer leads into this Shot's own json, so it must not outlive the Shot.
  const json* Object(const std::string& path) const {
    for (const json& o : j["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  // Gives a copy of the fields of the first component of that type, or null json when the object
  // or the component is missing.
  json Fields(const std::string& path, const std::string& type) const {
    if (const json* o = Object(path))
      for (const json& c : (*o)["components"])
        if (c["type"] == type) return c["fields"];
    return {};
  }
  // A missing object reads as the origin, which can't be told from an object that stands there.
  std::array<float, 3> Position(const std::string& path) const {
    const json* o = Object(path);
    return o ? std::array<float, 3>{(*o)["position"][0].get<float>(), (*o)["position"][1].get<float>(),
                                    (*o)["position"][2].get<float>()}
             : std::array<float, 3>{0, 0, 0};
  }
  // A missing path fails the test by itself, so an EXPECT_FALSE on a mistyped path can't pass
  // unnoticed.
  bool Active(const std::string& path) const {
    for (const json& o : j["objects"])
      if (o["path"] == path) return o["activeSelf"].get<bool>();
    ADD_FAILURE() << path << " is not in snapshot " << j["name"];
    return false;
  }
  // A key that was never stored reads as 0, the same as a stored 0.
  int Pref(const std::string& key) const { return j["prefs"].value(key, 0); }
  // The fallback names the path, so a failed comparison tells which label was not found.
  std::string Text(const std::string& path) const {
    for (const json& o : j["objects"])
      if (o["path"] == path)
        for (const json& c : o["components"])
          if (c["type"] == "TextLabel") return c["fields"]["text"];
    return "(no label at " + path + ")";
  }
};

class EconomyScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep tests that run side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / fmt::format("harbor-economy-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // After a failure the folder stays, with the scenario, the dump and the program's output to
    // look into.
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Writes the scenario to a file, runs the program on it and returns the dump's snapshots by
  // name. The scenario is taken by value because the watched paths are filled in here.
  std::map<std::string, Shot> Play(json scenario, json watched = nullptr, const fs::path& content = {}) {
    if (watched.is_null()) watched = {"Dialogs/*", "Canvas/*", "*Level", kShipPage + std::string("/*/Buy/Price")};
    scenario["objects"] = watched;
    // Each dump step gets the same list as the scenario itself, so the snapshots of a run can be
    // compared path by path.
    for (json& step : scenario["steps"])
      if (step.contains("dump")) step["objects"] = watched;
    const fs::path file = dir_ / "run.json", dump = dir_ / "run.dump.json", data = dir_ / "data";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program reads it.
    std::ofstream(file) << scenario.dump(1);
    // A test may call Play several times, and preferences saved by one run must not leak into the
    // next.
    fs::remove_all(data);
    const std::string contentArg = content.empty() ? std::string() : fmt::format(" --content '{}'", content.string());
    const std::string cmd = fmt::format("'{}' --headless --scenario '{}' --dump '{}' --data-dir '{}'{} >'{}' 2>&1",
                                        kBinary.string(), file.string(), dump.string(), data.string(), contentArg,
                                        (dir_ / "out.txt").string());
    const int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so a run ended by a signal fails here
    // as well. ASSERT can't be used, since this function returns a value.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd << "\n" << std::ifstream(dir_ / "out.txt").rdbuf();
    std::map<std::string, Shot> out;
    std::ifstream in(dump);
    // Without a dump the map stays empty, and the callers' count checks then stop the test.
    if (!in) return out;
    json d = json::parse(in);
    for (json& s : d["snapshots"]) out[s["name"].get<std::string>()] = Shot{s};
    return out;
  }

  // Taps start, opens the shop panel (as docking does) and taps these buttons of its ship page.
  std::map<std::string, Shot> Shop(int coins, std::vector<std::string> buttons, json prefs = json::object()) {
    prefs["CoinsCount"] = coins;
    json steps = {{{"at", 0.2}, {"tap", kStart}},
                  {{"at", 0.4}, {"call", "UpgradeShipView.ShowUpgradeShipMenu"}},
                  {{"at", 0.5}, {"dump", "open"}}};
    double at = 0.6;
    // The time moves on before each tap: two buttons are tapped at 0.8 and 1.0, "bought" is dumped
    // at 1.2 and the run ends at 1.6.
    for (const std::string& b : buttons) steps.push_back({{"at", at += 0.2}, {"tap", fmt::format("{}/{}/Buy", kShipPage, b)}});
    steps.push_back({{"at", at + 0.2}, {"dump", "bought"}});
    return Play({{"seed", 1}, {"until", at + 0.6}, {"prefs", prefs}, {"steps", steps}});
  }

  fs::path dir_;
};

TEST_F(EconomyScenario, TapToStartClosesTheStartScreenAndOpensTheGameplayMenu) {
  auto shots = Play(
      {{"seed", 1},
       {"until", 0.8},
       {"steps", {{{"at", 0.2}, {"dump", "before"}}, {{"at", 0.4}, {"tap", kStart}}, {{"at", 0.6}, {"dump", "after"}}}}});
  ASSERT_EQ(shots.count("after"), 1u);
  EXPECT_TRUE(shots["before"].Active("Dialogs/StartGameMenu"));
  EXPECT_FALSE(shots["before"].Active("Canvas/GameplayMenu"));
  EXPECT_FALSE(shots["after"].Active("Dialogs/StartGameMenu"));
  EXPECT_TRUE(shots["after"].Active("Canvas/GameplayMenu"));
  EXPECT_FALSE(shots["after"].Active("Canvas/ShopPanel")) << "the shop waits for a port";
}

TEST_F(EconomyScenario, EachBoostTakesExactlyItsPriceAndRaisesItsStoredLevel) {
  const json b = Balance();
  const int hold = b["basePriceToCargoCapacityUpgrade"], tank = b["basePriceToFuelCapacityUpgrade"];
  // The 1000 coins have to cover both base prices, or the second tap would be refused.
  auto shots = Shop(1000, {"Hold", "Tank"});
  ASSERT_EQ(shots.count("bought"), 1u);
  EXPECT_EQ(shots["open"].Text(std::string(kShipPage) + "/Hold/Buy/Price"), std::to_string(hold));
  const Shot& s = shots["bought"];
  EXPECT_EQ(s.Pref("CoinsCount"), 1000 - hold - tank);
  EXPECT_EQ(s.Pref("LEVEL_CARGO"), 1);
  EXPECT_EQ(s.Pref("LEVEL_FUEL"), 1);
  // The next boosts cost one step more.
  EXPECT_EQ(s.Text(std::string(kShipPage) + "/Hold/Buy/Price"),
            std::to_string(hold + b["multiplyPriceToCargoCapacitye"].get<int>()));
  EXPECT_EQ(s.Text(std::string(kShipPage) + "/Tank/Buy/Price"),
            std::to_string(tank + b["multiplyPriceToFuelCapacity"].get<int>()));
}

TEST_F(EconomyScenario, APurchaseShortOfCoinsChangesNothing) {
  const json b = Balance();
  const int hold = b["basePriceToCargoCapacityUpgrade"];
  // The hold is tapped first, while the balance is exactly one coin short of its price. The level
  // starts at 2 because an unset one reads as 0, which would not show that it was kept.
  auto shots = Shop(hold - 1, {"Hold", "Tank", "NextShip"}, {{"CurrentLevel", 2}});
  ASSERT_EQ(shots.count("bought"), 1u);
  const Shot& s = shots["bought"];
  EXPECT_EQ(s.Pref("CoinsCount"), hold - 1 - b["basePriceToFuelCapacityUpgrade"].get<int>()) << "only the tank was within reach";
  EXPECT_EQ(s.Pref("LEVEL_CARGO"), 0);
  EXPECT_EQ(s.Pref("ShipLevel"), 0);
  EXPECT_EQ(s.Pref("CurrentLevel"), 2);
}

TEST_F(EconomyScenario, TheNextShipStoresTheShipAndTheNextLevelAndReloads) {
  const int price = Balance()["shipPrices"][0];
  // Starting with exactly the price checks the boundary: the purchase goes through and leaves 0
  // coins.
  auto shots = Shop(price, {"NextShip"});
  ASSERT_EQ(shots.count("bought"), 1u);
  const Shot& s = shots["bought"];
  EXPECT_EQ(s.Pref("ShipLevel"), 1);
  EXPECT_EQ(s.Pref("CurrentLevel"), 1);
  EXPECT_EQ(s.Pref("CoinsCount"), 0);
  // A fresh scene: the odd level's layout and the start screen waiting again.
  EXPECT_TRUE(s.Active("Dialogs/StartGameMenu"));
  EXPECT_TRUE(s.Active("OddLevel"));
}

// The bar under the level caption is the way to the next level: the coins in hand against the next
// ship's price, falling as coins go on a boost, full when the last ship is bought and only the gate
// is left.
TEST_F(EconomyScenario, TheLevelBarFillsWithTheCoinsTowardsTheNextShip) {
  const std::string fill = "Canvas/GameplayMenu/Level/Progress/Fill";
  const json b = Balance();
  const int price = b["shipPrices"][0], hold = b["basePriceToCargoCapacityUpgrade"];
  struct Case {
    int coins, shipLevel;
    double before, after;  // the fill before and after a tap on the bigger hold's button
  };
  // With a price of 100 and a hold at 20, the first row starts at 50 / 100 = 0.5 and falls to (50
  // - 20) / 100 = 0.3; without the cast, integer division would make that 0. The hold must cost no
  // more than half the ship. In the last row the coins still exceed the price after the boost, so
  // the bar has to stop at 1.
  const Case cases[] = {{price / 2, 0, 0.5, double(price / 2 - hold) / price}, {0, 3, 1, 1}, {price * 3, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    auto shots = Play({{"seed", 1},
                       {"until", 1.2},
                       {"prefs", {{"CoinsCount", c.coins}, {"ShipLevel", c.shipLevel}}},
                       {"steps",
                        {{{"at", 0.2}, {"tap", kStart}},
                         {{"at", 0.3}, {"call", "UpgradeShipView.ShowUpgradeShipMenu"}},
                         {{"at", 0.5}, {"dump", "before"}},
                         {{"at", 0.6}, {"tap", kShipPage + std::string("/Hold/Buy")}},
                         {{"at", 1.0}, {"dump", "after"}}}}},
                      {fill});
    ASSERT_EQ(shots.count("after"), 1u);
    EXPECT_NEAR(shots["before"].Fields(fill, "Image")["fillAmount"].get<double>(), c.before, 0.01);
    EXPECT_NEAR(shots["after"].Fields(fill, "Image")["fillAmount"].get<double>(), c.after, 0.01);
  }
}

TEST_F(EconomyScenario, TheConveyorShowsItsMenusInOrder) {
  // The stored level 3 differs from the 0 of an unset key, so the last check can tell a kept level
  // from a lost one.
  auto shots = Play({{"seed", 1},
                     {"until", 1.6},
                     {"prefs", {{"CurrentLevel", 3}}},
                     {"steps",
                      {{{"at", 0.2}, {"tap", kStart}},
                       {{"at", 0.4}, {"call", "MenuOpener.RunConveyor"}},
                       {{"at", 0.5}, {"dump", "first"}},
                       {{"at", 0.6}, {"tap", "Dialogs/ReviveMenu/Panel/NoThanks"}},
                       {{"at", 0.8}, {"dump", "second"}},
                       {{"at", 0.9}, {"tap", "Dialogs/EndGameLoseMenu/Panel/TryAgain"}},
                       {{"at", 1.3}, {"dump", "again"}}}}});
  ASSERT_EQ(shots.count("again"), 1u);
  EXPECT_TRUE(shots["first"].Active("Dialogs/ReviveMenu"));
  EXPECT_FALSE(shots["first"].Active("Dialogs/EndGameLoseMenu"));
  EXPECT_FALSE(shots["second"].Active("Dialogs/ReviveMenu"));
  EXPECT_TRUE(shots["second"].Active("Dialogs/EndGameLoseMenu"));
  EXPECT_FALSE(shots["second"].Active("Dialogs/EndGameWinMenu")) << "the win menu waits its turn";
  // "Try again" plays the same level from its start.
  EXPECT_TRUE(shots["again"].Active("Dialogs/StartGameMenu"));
  EXPECT_FALSE(shots["again"].Active("Dialogs/EndGameLoseMenu"));
  EXPECT_EQ(shots["again"].Pref("CurrentLevel"), 3);
}

// The whole delivery pays at once, when its coins start flying, with the settings' instant crediting
// on: the balance holds 10 boxes' worth while boxes are still leaving the hold, and the landings add
// nothing after it. The road: into the nearest port, the leave-port button, straight to the port
// ahead (a seed whose first order goes there).
TEST_F(EconomyScenario, InstantCreditingPaysTheWholeDeliveryWhenItsCoinsStartFlying) {
  // The setting is changed in a copy, which leaves the source content as it is for the other
  // tests.
  const fs::path content = dir_ / "content";
  fs::copy(HARBOR_SOURCE_CONTENT, content, fs::copy_options::recursive);
  {
    std::ifstream in(content / "Settings" / "DataInstaller.json");
    // The file is parsed in full before the same path is opened for writing, which empties it.
    json data = json::parse(in);
    data["InstantAccruedMoney"] = true;
    std::ofstream(content / "Settings" / "DataInstaller.json") << data.dump(1);
  }
  const json seen = {"EvenLevel", "EvenLevel/Ship", "EvenLevel/Ports/*/Dock"};
  // A first run without steps only finds out where the ship and the docks stand, from the "final"
  // snapshot that comes without a dump step.
  auto look = Play({{"seed", 1}, {"until", 0.2}, {"steps", json::array()}}, seen, content)["final"];
  const auto ship = look.Position("EvenLevel/Ship");
  const std::string closest = look.Fields("EvenLevel", "OrderController")["_closestPort"];
  // The reference reads as a path, a colon and a type; cutting at the colon leaves the port's
  // path.
  const std::string first = closest.substr(0, closest.find(':'));
  const std::string ahead = "EvenLevel/Ports/Port1";
  ASSERT_NE(first, ahead) << "the road expects to start at another port";
  json steps = json::array();
  // Adds a push of the stick along the straight line and its release, and returns the time of the
  // release. For docks 22 units apart the push lasts (22 - 4) / 9 = 2 seconds; within 4 units it
  // lasts none. The two points must differ, since the direction is divided by their distance.
  auto sail = [&](double at, std::array<float, 3> from, std::array<float, 3> to) {
    const double dx = to[0] - from[0], dz = to[2] - from[2], length = std::hypot(dx, dz);
    const double t = std::max(0.0, length - 4) / 9;  // 9 units a second; the port's trigger reaches out 4
    steps.push_back({{"at", at}, {"stick", {dx / length, dz / length}}});
    steps.push_back({{"at", at + t}, {"stick", nullptr}});
    return at + t;
  };
  steps.push_back({{"at", 0.1}, {"tap", kStart}});
  // Four seconds after the stick is let go are left for loading before the "loaded" dump.
  const double docked = sail(0.3, ship, look.Position(first + "/Dock")) + 4;
  steps.push_back({{"at", docked}, {"dump", "loaded"}});
  steps.push_back({{"at", docked + 0.1}, {"tap", "Canvas/ShopPanel/LeavePort"}});
  std::optional<int> seed;
  // Which port the first order goes to depends on the seed, so short runs try one after another
  // until an order leads to the port ahead. The long run then repeats the same steps with that
  // seed.
  for (int s = 1; s <= 40 && !seed; ++s) {
    auto shots = Play({{"seed", s}, {"until", docked + 0.2}, {"steps", steps}}, seen, content);
    if (shots["loaded"].Fields("EvenLevel", "OrderController")["_portArrival"] == ahead + ":Port") seed = s;
  }
  ASSERT_TRUE(seed) << "no seed in 1-40 sends the first order to " << ahead;
  // The second leg is reckoned from the first dock, not from where the ship really stopped, so its
  // course is approximate.
  const double arrived = sail(docked + 0.5, look.Position(first + "/Dock"), look.Position(ahead + "/Dock"));
  // Sixty looks 0.1 seconds apart cover about six seconds of unloading; the run goes on to eight
  // so that late landings show in "final".
  for (int k = 0; k < 60; ++k) steps.push_back({{"at", arrived + 0.1 * k}, {"dump", fmt::format("look{:02}", k)}});
  auto shots = Play({{"seed", *seed}, {"until", arrived + 8}, {"steps", steps}}, seen, content);
  const int price = Balance()["priceForOneBox"];
  bool paidWhileUnloading = false;
  for (int k = 0; k < 60; ++k) {
    const Shot& s = shots[fmt::format("look{:02}", k)];
    const size_t aboard = s.Fields("EvenLevel/Ship", "CargoContainer")["Cargoes"].size();
    const int coins = s.Pref("CoinsCount");
    EXPECT_TRUE(coins == 0 || coins == 10 * price) << "all at once, never coin by coin: " << coins << " at look " << k;
    // One look is enough: the full pay is stored while the hold has lost some of its 10 boxes but
    // not its last.
    paidWhileUnloading |= coins == 10 * price && aboard > 0 && aboard < 10;
  }
  EXPECT_TRUE(paidWhileUnloading) << "the whole pay came while boxes were still leaving";
  EXPECT_EQ(shots["final"].Pref("CoinsCount"), 10 * price) << "the landings add nothing";
}

}  // namespace

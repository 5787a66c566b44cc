// The sea's hazards in the Game scene, played by the real executable headless with real inputs:
// the stick sails the loaded ship onto a shark's patrol loop, or in front of a wave's spawn point;
// the dumps, taken every quarter second, show what each cost. A layout with its hazard flags clear
// (a copy of the content) has neither sharks nor waves.
#include "engine/core/math.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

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

const fs::path kBinary = fs::path(HARBOR_BINARY_DIR) / "harbor-run";
constexpr float kShipSpeed = 9;  // units per second under a pushed stick (the ship template's)
constexpr double kLook = 0.25;   // s between dumps
const std::string kShip = "EvenLevel/Ship";
const std::string kShark = "EvenLevel/SharkCell/Shark Loop0 0";

engine::Vec3 Vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

struct Snapshot {
  json j;
  const json* Object(const std::string& path) const {
    for (const json& o : j["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  engine::Vec3 Position(const std::string& path) const {
    const json* o = Object(path);
    return o ? Vec((*o)["position"]) : engine::Vec3(NAN);
  }
  json Fields(const std::string& path, const std::string& type) const {
    if (const json* o = Object(path))
      for (const json& c : (*o)["components"])
        if (c["type"] == type) return c["fields"];
    return {};
  }
  bool Active(const std::string& path) const {
    const json* o = Object(path);
    return o && (*o)["activeInHierarchy"].get<bool>();
  }
  size_t Boxes() const { return Fields(kShip, "CargoContainer")["Cargoes"].size(); }
};

class HazardsRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-hazards-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::map<std::string, Snapshot> Play(json scenario, const fs::path& content = {}) {
    ++runs_;
    const fs::path file = dir_ / fmt::format("run{}.json", runs_);
    const fs::path dump = dir_ / fmt::format("run{}.dump.json", runs_);
    const json watched = {"LevelManager",
                          "EvenLevel",
                          kShip,
                          "EvenLevel/SharkCell/*",
                          "EvenLevel/SharkCell/*/*",
                          "EvenLevel/Ports/*/Dock",
                          "EvenLevel/WaveSpawnPoints/*",
                          "Waves/*"};
    scenario["objects"] = watched;
    // The start screen takes the first touch: play begins with a tap on it, as a player's does.
    if (!scenario.contains("steps")) scenario["steps"] = json::array();
    scenario["steps"].insert(scenario["steps"].begin(), json{{"at", 0.05}, {"tap", "Dialogs/StartGameMenu/TapToStart"}});
    if (scenario.contains("steps"))
      for (json& step : scenario["steps"])
        if (step.contains("dump")) step["objects"] = watched;
    std::ofstream(file) << scenario.dump(1);
    std::string cmd = fmt::format("'{}' --headless --scenario '{}' --dump '{}' --data-dir '{}'", kBinary.string(), file.string(),
                                  dump.string(), (dir_ / fmt::format("data{}", runs_)).string());
    if (!content.empty()) cmd += fmt::format(" --content '{}'", content.string());
    cmd += fmt::format(" >'{}' 2>&1", (dir_ / "out.txt").string());
    const int raw = std::system(cmd.c_str());
    std::map<std::string, Snapshot> out;
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd << "\n" << std::ifstream(dir_ / "out.txt").rdbuf();
    std::ifstream in(dump);
    if (!in) return out;
    json d = json::parse(in);
    for (json& s : d["snapshots"]) out[s["name"].get<std::string>()] = Snapshot{s};
    return out;
  }

  static double Sail(json& steps, double at, engine::Vec3 from, engine::Vec3 to, float stopShort) {
    engine::Vec2 d(to.x - from.x, to.z - from.z);
    const float length = glm::length(d);
    d /= length;
    const double t = std::max(0.f, length - stopShort) / kShipSpeed;
    steps.push_back({{"at", at}, {"stick", {d.x, d.y}}});
    steps.push_back({{"at", at + t}, {"stick", nullptr}});
    return at + t;
  }

  // Sails from the start into the nearest port (port 0) and back out with its ten boxes aboard;
  // returns when the leave-port button has been tapped, and the dock it left.
  double LoadAtTheFirstPort(json& steps, const Snapshot& look, engine::Vec3& dock) {
    dock = look.Position("EvenLevel/Ports/Port0/Dock");
    const double docked = Sail(steps, 0.3, look.Position(kShip), dock, 4) + 4;  // 2.2 s of loading
    steps.push_back({{"at", docked}, {"tap", "Canvas/ShopPanel/LeavePort"}});
    return docked + 0.3;
  }
  static void Looks(json& steps, double from, double to) {
    for (int k = 0; from + kLook * k < to; ++k)
      steps.push_back({{"at", from + kLook * k}, {"dump", fmt::format("look{:03}", k)}});
  }
  static std::vector<Snapshot> Series(std::map<std::string, Snapshot>& shots) {
    std::vector<Snapshot> out;
    for (int k = 0; shots.count(fmt::format("look{:03}", k)); ++k) out.push_back(shots[fmt::format("look{:03}", k)]);
    return out;
  }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(HazardsRoad, AShipThatSailsIntoAConeLosesCargoRocksAndTheSharkReturnsTwoSecondsLater) {
  const Snapshot look = Play({{"seed", 1}, {"until", 0.2}})["final"];
  ASSERT_NE(look.Object(kShark), nullptr) << "the first layout's sharks are out";
  json steps = json::array();
  engine::Vec3 dock;
  double t = LoadAtTheFirstPort(steps, look, dock);
  // Onto the loop, and wait there for its shark.
  t = Sail(steps, t, dock, look.Position("EvenLevel/SharkCell/Loop0/Waypoint0"), 0);
  Looks(steps, t - 3, t + 40);
  auto shots = Play({{"seed", 1}, {"until", t + 40}, {"steps", steps}});
  std::vector<Snapshot> s = Series(shots);
  ASSERT_FALSE(s.empty());
  ASSERT_EQ(s.front().Boxes(), 10u) << "loaded at the first port";

  size_t bite = 0;
  while (bite < s.size() && s[bite].Boxes() == 10) ++bite;
  ASSERT_LT(bite, s.size()) << "the shark never saw the ship";
  // A capacity of 10 and the layout's loss range cost a share plus one box at once.
  EXPECT_LT(s[bite].Boxes(), 10u);
  EXPECT_GE(s[bite].Boxes(), 5u);
  const size_t left = s[bite].Boxes();
  EXPECT_TRUE(s[bite].Fields(kShip, "PlayerMoveController")["_oscillating"].get<bool>() ||
              (bite + 1 < s.size() && s[bite + 1].Fields(kShip, "PlayerMoveController")["_oscillating"].get<bool>()))
      << "the ship rocks after the bite";
  // The shark darts, vanishes, and is back two seconds later at a spawn point.
  size_t gone = bite;
  while (gone < s.size() && s[gone].Active(kShark)) ++gone;
  ASSERT_LT(gone, s.size()) << "the shark never reached the ship";
  EXPECT_LE((gone - bite) * kLook, 2.5) << "the dash is short";
  const int index = s[gone].Fields(kShark, "Shark")["_targetIndex"];
  size_t back = gone;
  while (back < s.size() && !s[back].Active(kShark)) ++back;
  ASSERT_LT(back, s.size()) << "the shark never came back";
  const double away = static_cast<double>(back - gone) * kLook;
  EXPECT_GE(away, 2 - kLook - 1e-6);
  EXPECT_LE(away, 2 + kLook + 1e-6);
  const engine::Vec3 at = s[back].Position(kShark);
  float nearest = INFINITY;
  for (int i = 0; i < 3; ++i)
    nearest = std::min(nearest, glm::distance(at, look.Position(fmt::format("EvenLevel/SharkCell/SpawnPoints/Spawn{}", i))));
  EXPECT_LT(nearest, 3.5f * static_cast<float>(kLook) + 0.1f) << "it reappears at a spawn point";
  EXPECT_EQ(s[back].Fields(kShark, "Shark")["_targetIndex"], index) << "and heads for the waypoint it had";
  // Its cones are on again, and it patrols on.
  EXPECT_TRUE(s[back].Active(kShark + "/ConeAhead"));
  ASSERT_LT(back + 4, s.size());
  EXPECT_GT(glm::distance(s[back + 4].Position(kShark), at), 2.f);
  EXPECT_LE(s.back().Boxes(), left);
}

TEST_F(HazardsRoad, AWaveCarriesTheShipAndDropsItWithALoss) {
  const Snapshot look = Play({{"seed", 1}, {"until", 0.2}})["final"];
  const std::string point = "EvenLevel/WaveSpawnPoints/WavePoint6";
  const json* p = look.Object(point);
  ASSERT_NE(p, nullptr);
  const engine::Vec3 from = look.Position(point);
  const float yaw = (*p)["euler"][1].get<float>() * 3.14159265f / 180;
  // Six units ahead of the point, where a wave rising there rolls into the ship within a second.
  const engine::Vec3 wait = from + engine::Vec3(std::sin(yaw), 0, std::cos(yaw)) * 6.f;
  json steps = json::array();
  engine::Vec3 dock;
  double t = LoadAtTheFirstPort(steps, look, dock);
  t = Sail(steps, t, dock, wait, 0);
  // The development key raises a wave at a random point every two seconds; one of them comes here.
  for (int k = 0; k < 16; ++k) steps.push_back({{"at", t + 0.5 + 2.0 * k}, {"key", "G"}});
  Looks(steps, t, t + 36);
  std::optional<std::vector<Snapshot>> ride;
  for (int seed = 1; seed <= 8 && !ride; ++seed) {
    auto shots = Play({{"seed", seed}, {"until", t + 36}, {"steps", steps}});
    std::vector<Snapshot> s = Series(shots);
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s.front().Boxes(), 10u);
    bool carried = std::any_of(s.begin(), s.end(),
                               [](const Snapshot& x) { return x.Fields(kShip, "PlayerMoveController")["onWave"].get<bool>(); });
    if (carried) ride = s;
  }
  ASSERT_TRUE(ride) << "no seed in 1-8 brought a wave to the ship";
  std::vector<Snapshot>& s = *ride;
  size_t on = 0;
  while (!s[on].Fields(kShip, "PlayerMoveController")["onWave"].get<bool>()) ++on;
  EXPECT_EQ(s[on].Boxes(), 10u) << "the ride itself costs nothing yet";
  EXPECT_FALSE(s[on].Fields(kShip, "PlayerMoveController")["_isCanMove"].get<bool>()) << "out of the player's hands";
  // Carried: it moves with the wave for the two seconds of the ride.
  size_t off = on;
  while (off < s.size() && s[off].Fields(kShip, "PlayerMoveController")["onWave"].get<bool>()) ++off;
  ASSERT_LT(off, s.size());
  const double ride_s = static_cast<double>(off - on) * kLook;
  EXPECT_GE(ride_s, 2 - kLook - 1e-6);
  EXPECT_LE(ride_s, 2 + kLook + 1e-6);
  EXPECT_GT(glm::distance(s[off - 1].Position(kShip), s[on].Position(kShip)), 8.f) << "the wave took the ship along";
  // Let go: a rock, a loss, steering back.
  EXPECT_LT(s[off].Boxes(), 10u);
  EXPECT_TRUE(s[off].Fields(kShip, "PlayerMoveController")["_isCanMove"].get<bool>());
  EXPECT_TRUE(s[off].Fields(kShip, "PlayerMoveController")["_oscillating"].get<bool>() ||
              s[off - 1].Fields(kShip, "PlayerMoveController")["_oscillating"].get<bool>() ||
              (off + 1 < s.size() && s[off + 1].Fields(kShip, "PlayerMoveController")["_oscillating"].get<bool>()));
}

TEST_F(HazardsRoad, ALayoutWithItsFlagsClearHasNeitherSharksNorWaves) {
  // A copy of the content whose first layout's hazard settings are both clear.
  const fs::path content = dir_ / "content";
  fs::copy(HARBOR_SOURCE_CONTENT, content, fs::copy_options::recursive);
  const fs::path layout = content / "Game" / "LevelEven.json";
  std::ifstream in(layout);
  json j = json::parse(in);
  in.close();
  bool found = false;
  for (json& c : j["objects"][0]["components"])
    if (c["type"] == "CataclysmSettings") {
      c["sharksCellIsOpen"] = false;
      c["waveCataclysmIsStart"] = false;
      found = true;
    }
  ASSERT_TRUE(found);
  std::ofstream(layout) << j.dump(1);

  json steps = json::array();
  for (int k = 0; k < 12; ++k) steps.push_back({{"at", 2.5 * k}, {"dump", fmt::format("look{:03}", k)}});
  auto calm = Play({{"seed", 1}, {"until", 30}, {"steps", steps}}, content);
  for (int k = 0; k < 12; ++k) {
    const Snapshot& x = calm[fmt::format("look{:03}", k)];
    for (const json& o : x.j["objects"]) {
      const std::string path = o["path"];
      EXPECT_EQ(path.find("EvenLevel/SharkCell/Shark"), std::string::npos) << "a shark in a closed cell: " << path;
      if (path.rfind("Waves/", 0) == 0) {
        EXPECT_FALSE(o["activeInHierarchy"].get<bool>()) << "a wave on a calm sea at " << 2.5 * k;
      }
    }
  }
  const json manager = calm["final"].Object("LevelManager") ? (*calm["final"].Object("LevelManager"))["components"] : json();
  bool off = false;
  for (const json& c : manager)
    if (c["type"] == "WavesManager") off = !c["enabled"].get<bool>();
  EXPECT_TRUE(off) << "the waves manager is switched off";

  // The shipped layout, for contrast, has both within the same half minute.
  auto rough = Play({{"seed", 1}, {"until", 30}, {"steps", steps}});
  bool sharks = false, waves = false;
  for (auto& [name, x] : rough)
    for (const json& o : x.j["objects"]) {
      const std::string path = o["path"];
      sharks |= path.find("EvenLevel/SharkCell/Shark") != std::string::npos;
      waves |= path.rfind("Waves/", 0) == 0 && o["activeInHierarchy"].get<bool>();
    }
  EXPECT_TRUE(sharks);
  EXPECT_TRUE(waves);
}

}  // namespace

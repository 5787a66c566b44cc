// The real executable, run headless on the sandbox: the dump shows what the scenario did to the
// stored values, the log and the objects; bad command lines, scenarios and content get their exit
// statuses.
#include "engine/core/application.h"

#include "app/exe_run.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

using exerun::kBinary;
const fs::path kFixtures = fs::path(HARBOR_TEST_FIXTURES) / "app";

using exerun::Quote;
using exerun::Result;
using exerun::Slurp;

class HarborRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << kBinary << " is not built";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-run-test-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result Run(const std::vector<std::string>& args) { return exerun::Run(dir_, args); }
  fs::path Write(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p;
  }
  json Dump(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
  }
  fs::path dir_;
};

const json& Snapshot(const json& dump, const std::string& name) {
  for (auto& s : dump["snapshots"])
    if (s["name"] == name) return s;
  static const json none;
  ADD_FAILURE() << "no snapshot " << name;
  return none;
}

const json* Object(const json& snapshot, const std::string& path) {
  for (auto& o : snapshot["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

const json* ComponentOf(const json* object, const std::string& type) {
  if (!object) return nullptr;
  for (auto& c : (*object)["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

bool Logged(const json& snapshot, const std::string& text) {
  for (auto& l : snapshot["log"])
    if (l["text"] == text) return true;
  return false;
}

// A scenario in a window (SDL's offscreen driver) plays in real time: the summary's measured rate
// stays at the scenario's 60 fps however fast the frames could render (an empty scene renders at
// well over a thousand). --fast drops the pacing; both give the same frames. Only the upper bound is
// checked: a slow machine can lower the rate, never raise it.
TEST_F(HarborRun, AWindowedScenarioPlaysInRealTimeUnlessFast) {
  const fs::path scenario = Write("second.json", R"({"until": 1, "steps": []})");
  for (bool fast : {false, true}) {
    std::vector<std::string> args = {"--scene",    "Small",           "--content",  (kFixtures / "good_content").string(),
                                     "--scenario", scenario.string(), "--data-dir", (dir_ / "data").string()};
    if (fast) args.push_back("--fast");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Result r = Run(args);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string head = "window Small: 60 frames, 1 s of game time at ";
    const size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    const double rate = std::atof(r.out.c_str() + at + head.size());
    if (!fast) {
      EXPECT_LE(rate, 66) << r.out;
    }
  }
}

TEST_F(HarborRun, SandboxScenarioDumpShowsStoredValuesLogAndObjects) {
  Result r = Run({"--headless", "--scene", "Sandbox", "--scenario", (kFixtures / "sandbox_run.json").string(), "--dump",
                  (dir_ / "dump.json").string(), "--data-dir", (dir_ / "data").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("headless Sandbox: 240 frames, 4 s of game time at 60 fps, seed 7"));
  json dump = Dump(dir_ / "dump.json");
  ASSERT_EQ(dump["snapshots"].size(), 2u);
  EXPECT_EQ(dump["snapshots"][1]["name"], "final");

  const json& before = Snapshot(dump, "before-reload");
  EXPECT_EQ(before["frame"], 120);
  EXPECT_EQ(before["time"], 2.0);
  // One second of a full stick forward at 3 units a second.
  const json* boat = Object(before, "Boat");
  ASSERT_TRUE(boat);
  EXPECT_NEAR((*boat)["position"][2].get<double>(), 3.0, 1e-3);
  EXPECT_NEAR((*boat)["position"][0].get<double>(), 0.0, 1e-6);

  const json& final = Snapshot(dump, "final");
  EXPECT_EQ(final["frame"], 240);
  EXPECT_EQ(final["time"], 4.0);
  // The scenario's values went in before the scene; the sandbox's stored counters: ticks at 1 s and
  // 2 s, one called at 2.25 s, and one more a second after the reload; one G press; one tap.
  EXPECT_EQ(final["prefs"], (json{{"CoinsCount", 500},
                                  {"PlayerName", "Ada"},
                                  {"Volume", 0.75},
                                  {"SandboxTicks", 4},
                                  {"SandboxKeyPresses", 1},
                                  {"SandboxTaps", 1}}));
  for (const char* line : {"Sandbox pointer down at (270, 240)", "Sandbox pointer up at (270, 240), tap 1", "Sandbox tick 1",
                           "Sandbox tick 3", "Sandbox tick 4", "Sandbox key G pressed (1 so far)", "Sandbox reloading the scene",
                           "Sandbox scene start 2 (session clock at 2.52 s)", "Sandbox spawned 3 copies of Sandbox/Crate.json"})
    EXPECT_TRUE(Logged(final, line)) << line;
  bool contextGiven = false;
  for (auto& l : final["log"])
    if (l["text"] == "Sandbox tick 1") contextGiven = l["context"] == "Sandbox" && l["level"] == "Info";
  EXPECT_TRUE(contextGiven);

  // The persistent object survived the reload, once, and its clock kept counting.
  int persistent = 0;
  for (auto& o : final["objects"]) persistent += o["path"] == "Persistent";
  EXPECT_EQ(persistent, 1);
  const json* clock = ComponentOf(Object(final, "Persistent"), "SandboxSessionClock");
  ASSERT_TRUE(clock);
  EXPECT_EQ((*clock)["fields"]["scenesSeen"], 2);
  EXPECT_NEAR((*clock)["fields"]["seconds"].get<double>(), 4.0, 1e-3);
  // The boat came back with the reloaded scene.
  ASSERT_TRUE(Object(final, "Boat"));
  EXPECT_EQ((*Object(final, "Boat"))["position"], (json{0, 0, 0}));

  // Three copies from the reloaded scene's spawner and one called; each copy's bobber points at its
  // own lid, not the template's.
  const json* spawner = ComponentOf(Object(final, "Crates"), "SandboxSpawner");
  ASSERT_TRUE(spawner);
  EXPECT_EQ((*spawner)["fields"]["spawned"], 4);
  EXPECT_EQ((*spawner)["fields"]["lastSpawned"], "Crates/Crate 3");
  EXPECT_EQ((*spawner)["fields"]["prefab"], "Sandbox/Crate.json");
  for (int i = 0; i < 4; ++i) {
    std::string crate = fmt::format("Crates/Crate {}", i);
    const json* bobber = ComponentOf(Object(final, crate), "SandboxBobber");
    ASSERT_TRUE(bobber) << crate;
    EXPECT_EQ((*bobber)["fields"]["target"], crate + "/Lid:Transform");
  }
  EXPECT_FALSE(Object(final, "Crates/Crate 4"));
  // The reloaded copies bobbed from the frame after the reload (89 frames), the called one from its
  // own frame (60 frames): half a period, back in the middle.
  auto lidHeight = [&](const std::string& crate) {
    const json* lid = Object(final, crate + "/Lid");
    return lid ? (*lid)["position"][1].get<double>() - (*Object(final, crate))["position"][1].get<double>() : 99.0;
  };
  const double pi = 3.14159265358979;
  EXPECT_NEAR(lidHeight("Crates/Crate 0"), 0.5 * std::sin(pi * 89 / 60.0), 1e-3);
  EXPECT_NEAR(lidHeight("Crates/Crate 3"), 0.0, 1e-3);
}

TEST_F(HarborRun, SameSeedAndScenarioGiveTheSameDump) {
  std::vector<json> dumps;
  for (int i = 0; i < 2; ++i) {
    fs::path dump = dir_ / fmt::format("dump{}.json", i);
    Result r = Run({"--headless", "--scene", "Sandbox", "--scenario", (kFixtures / "sandbox_run.json").string(), "--dump",
                    dump.string(), "--data-dir", (dir_ / fmt::format("data{}", i)).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    dumps.push_back(Dump(dump));
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(HarborRun, StoredValuesCarryOverToTheNextRun) {
  std::vector<std::string> args = {"--headless",
                                   "--scene",
                                   "Sandbox",
                                   "--seconds",
                                   "1.5",
                                   "--data-dir",
                                   (dir_ / "data").string(),
                                   "--dump",
                                   (dir_ / "dump.json").string()};
  ASSERT_EQ(Run(args).status, 0);
  EXPECT_EQ(Snapshot(Dump(dir_ / "dump.json"), "final")["prefs"]["SandboxTicks"], 1);
  ASSERT_EQ(Run(args).status, 0);
  EXPECT_EQ(Snapshot(Dump(dir_ / "dump.json"), "final")["prefs"]["SandboxTicks"], 2);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.sqlite"));
}

// Content that --check-content faults stops a normal start the same way, each problem once: a
// layout of one port used to start, exit 0 and log its error every frame; a hold of a million boxes
// never finished loading.
TEST_F(HarborRun, ContentWithProblemsStopsANormalStartWithEachProblemOnce) {
  const fs::path content = dir_ / "content";
  fs::copy(HARBOR_SOURCE_CONTENT, content, fs::copy_options::recursive);
  json layout = json::parse(Slurp(content / "Game" / "LevelOdd.json"));
  for (json& group : layout["objects"][0]["children"])
    if (group["name"] == "Ports") group["children"] = json::array({group["children"][0]});
  std::ofstream(content / "Game" / "LevelOdd.json") << layout.dump();
  json balance = json::parse(Slurp(content / "Game" / "LevelDataEven.json"));
  balance["baseCargoCapacity"] = 1000000;
  std::ofstream(content / "Game" / "LevelDataEven.json") << balance.dump();

  Result check = Run({"--check-content", "--content", content.string()});
  Result start = Run({"--headless", "--seconds", "2", "--content", content.string(), "--data-dir", (dir_ / "data").string()});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(start.status, 1) << start.out;
  for (const std::string line :
       {"Game/LevelOdd.json: OddLevel: has 1 port; an order needs a departure and another port",
        "Game/LevelDataEven.json: LevelData.baseCargoCapacity: is 1000000; it must lie within 1-1000 boxes"}) {
    EXPECT_THAT(check.out, HasSubstr(line));
    const size_t at = start.err.find(line);
    EXPECT_NE(at, std::string::npos) << start.err;
    EXPECT_EQ(start.err.find(line, at + 1), std::string::npos) << "listed twice:\n" << start.err;
  }
  EXPECT_THAT(start.out, ::testing::Not(HasSubstr("frames")));
}

// A clean start remembers its verdict in the data folder and the next launch skips the whole check;
// content changed after that verdict is checked again, so a problem it brings still stops the start.
TEST_F(HarborRun, ARememberedCleanVerdictNeverHidesAProblemTheContentGainedSince) {
  const fs::path content = dir_ / "content", data = dir_ / "data";
  fs::copy(HARBOR_SOURCE_CONTENT, content, fs::copy_options::recursive);
  const std::vector<std::string> start = {"--headless",     "--seconds",  "0.2",        "--content",
                                          content.string(), "--data-dir", data.string()};
  ASSERT_EQ(Run(start).status, 0);
  ASSERT_TRUE(fs::exists(data / "content-checked")) << "a clean start keeps its verdict";
  ASSERT_EQ(Run(start).status, 0) << "a launch on the remembered verdict starts";

  json balance = json::parse(Slurp(content / "Game" / "LevelDataEven.json"));
  balance["baseCargoCapacity"] = 1000000;
  std::ofstream(content / "Game" / "LevelDataEven.json") << balance.dump();
  Result broken = Run(start);
  EXPECT_EQ(broken.status, 1) << broken.out;
  EXPECT_THAT(broken.err, HasSubstr("LevelData.baseCargoCapacity: is 1000000"));

  // A file added under the content is a change too (here a scene the list does not name yet, broken).
  json fixed = balance;
  fixed["baseCargoCapacity"] = 10;
  std::ofstream(content / "Game" / "LevelDataEven.json") << fixed.dump();
  ASSERT_EQ(Run(start).status, 0);
  std::ofstream(content / "Scenes" / "Extra.json") << "{\"objects\": [";
  EXPECT_EQ(Run(start).status, 1);
}

// A scenario's values and a replay's reset of the store go into a scratch store of the run's own
// when no --data-dir is given: the player's progress (here under XDG_DATA_HOME) stays as it was,
// and the scratch folder goes when the run ends.
TEST_F(HarborRun, ScenariosAndReplaysWithoutADataDirNeverTouchThePlayersStore) {
  const fs::path player = dir_ / "xdg" / "harbor-run", tmp = dir_ / "tmp";
  fs::create_directories(tmp);
  const std::string record = (dir_ / "rec.json").string();
  ASSERT_EQ(Run({"--headless", "--scene", "Sandbox", "--seconds", "0.3", "--record", record, "--data-dir",
                 (dir_ / "recorded").string()})
                .status,
            0);
  ASSERT_EQ(Run({"--headless", "--scene", "Sandbox", "--seconds", "1.5", "--data-dir", player.string()}).status, 0);
  const std::string before = Slurp(player / "prefs.sqlite");
  ASSERT_FALSE(before.empty());
  setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  Result scenario = Run({"--headless", "--scene", "Sandbox", "--scenario", (kFixtures / "sandbox_run.json").string(), "--dump",
                         (dir_ / "dump.json").string()});
  Result replay = Run({"--headless", "--replay", record});
  unsetenv("XDG_DATA_HOME");
  unsetenv("TMPDIR");
  ASSERT_EQ(scenario.status, 0) << scenario.err;
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(Snapshot(Dump(dir_ / "dump.json"), "final")["prefs"]["CoinsCount"], 500) << "the scenario's values were used";
  EXPECT_EQ(Slurp(player / "prefs.sqlite"), before) << "the player's store was written";
  EXPECT_FALSE(fs::exists(player / "prefs.sqlite-wal") && fs::file_size(player / "prefs.sqlite-wal") > 0);
  EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch store was left behind";
}

TEST_F(HarborRun, BadScenariosExitWithStatusTwoAndSayWhy) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"unknown step", R"({"steps": [{"at": 1, "jump": "Boat"}]})", "steps[0]: unknown step \"jump\""},
      {"malformed value", R"({"steps": [{"at": 1, "stick": [0, "up"]}]})", "steps[0].stick: expects a direction [x, y]"},
      {"syntax", "{\"steps\": [\n", "syntax error"},
      {"missing object at run time", R"({"until": 1, "steps": [{"at": 0.5, "tap": "Canvas/Nothing"}]})",
       "steps[0] (tap at 0.5 s): there is no object Canvas/Nothing in the scene"},
  };
  for (const Case& c : cases) {
    fs::path file = Write("bad.json", c.text);
    Result r = Run({"--headless", "--scene", "Sandbox", "--scenario", file.string(), "--data-dir", (dir_ / "data").string(),
                    "--dump", (dir_ / "dump.json").string()});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_THAT(r.err, HasSubstr(file.string())) << c.name;
    EXPECT_THAT(r.err, HasSubstr(c.expected)) << c.name;
  }
  // The run that failed on the way still leaves its dump to look at, ending where it stopped.
  json dump = Dump(dir_ / "dump.json");
  EXPECT_EQ(Snapshot(dump, "final")["frame"], 31);
}

TEST_F(HarborRun, BrokenContentStopsTheStartWithTheCheckedLines) {
  fs::path content = kFixtures / "broken_content";
  Result check = Run({"--check-content", "--content", content.string()});
  EXPECT_EQ(check.status, 1);
  Result start = Run(
      {"--headless", "--content", content.string(), "--scene", "WrongField", "--data-dir", (dir_ / "data").string()});
  EXPECT_EQ(start.status, 1);
  EXPECT_THAT(start.err, HasSubstr("Scenes/WrongField.json: Ticker:SandboxTicker.interval: expects a number, got a text"));
  EXPECT_THAT(check.out, HasSubstr("Scenes/WrongField.json: Ticker:SandboxTicker.interval: expects a number, got a text"));
}

TEST_F(HarborRun, CommandLineErrorsAndHelp) {
  Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--seed", "--fps", "--content", "--data-dir", "--scene", "--scenario", "--seconds",
                             "--dump", "--screenshot", "--check-content"})
    EXPECT_THAT(help.out, HasSubstr(option));

  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const std::string data = (dir_ / "data").string();
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless", "--fps", "0", "--data-dir", data}, "--fps"},
      {{"--headless", "--seconds", "-1", "--data-dir", data}, "--seconds"},
      {{"--headless", "--seed", "many", "--data-dir", data}, "--seed"},
      {{"--headless", "--content", (dir_ / "nowhere").string()}, "does not exist"},
      {{"--headless", "--scenario", (dir_ / "nowhere.json").string()}, "does not exist"},
      {{"--headless", "--screenshot", (dir_ / "a.png").string()}, "needs the window"},
      {{"--headless", "--scene", "Atlantis", "--data-dir", data}, "there is no scene \"Atlantis\""},
  };
  for (const Case& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.expected));
  }
}

}  // namespace

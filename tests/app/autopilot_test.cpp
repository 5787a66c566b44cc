// The autopilot and replays, through the real executable headless: the autopilot ends the first level
// of each layout from a fresh store within ten minutes of game time, and its own count agrees with
// the store; a level after the last ship takes a voyage; a recorded session played back ends in the same state; a replay of other
// content or a broken replay file is refused with a message that says why.
#include "game_run.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Autopilot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(gamerun::kBinary)) << gamerun::kBinary << " is not built";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / fmt::format("harbor-autopilot-{}-{}", getpid(), info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs harbor-run with `args`; the exit status, with stdout and stderr in `output`.
  int Run(const std::string& args, std::string& output) {
    const fs::path out = dir_ / fmt::format("out{}.txt", ++runs_);
    const std::string cmd = fmt::format("'{}' {} >'{}' 2>&1", gamerun::kBinary.string(), args, out.string());
    const int raw = std::system(cmd.c_str());
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    output = cmd + "\n" + text.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  fs::path StartAt(int storedLevel) {
    const fs::path f = dir_ / fmt::format("start{}.json", storedLevel);
    std::ofstream(f) << json{{"prefs", {{"CurrentLevel", storedLevel}}}}.dump();
    return f;
  }
  static json Read(const fs::path& f) {
    std::ifstream in(f);
    return json::parse(in);
  }
  static const json& Final(const json& dump) { return dump["snapshots"].back(); }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(Autopilot, EndsTheFirstLevelOfEachLayoutWithinTenMinutesAndItsCountMatchesTheStore) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(fmt::format("stored level {}", stored));
    const fs::path report = dir_ / fmt::format("report{}.json", stored);
    std::string out;
    ASSERT_EQ(Run(fmt::format("--headless --autoplay --autoplay-levels 1 --seed 1 --seconds 600 --data-dir '{}' --scenario '{}' "
                              "--autoplay-report '{}'",
                              (dir_ / fmt::format("data{}", stored)).string(), StartAt(stored).string(), report.string()),
                  out),
              0)
        << out;
    const json r = Read(report);
    ASSERT_EQ(r["levelMinutes"].size(), 1u) << "no level end within 600 s: " << r.dump();
    EXPECT_LE(r["levelMinutes"][0].get<double>(), 10);
    EXPECT_EQ(r["storedLevel"], stored + 1);
    EXPECT_GT(r["deliveries"].get<int>(), 0);
    // The level ends with the purchase of the next ship, the last purchase of the run.
    ASSERT_FALSE(r["purchases"].empty());
    EXPECT_EQ(r["purchases"].back()["what"], "ship");
    int64_t spent = 0;
    for (const json& p : r["purchases"]) spent += p["price"].get<int64_t>();
    EXPECT_EQ(spent, r["coinsSpent"].get<int64_t>()) << "every coin spent went on a purchase it made";
    EXPECT_EQ(r["storedBalance"].get<int64_t>(), r["startBalance"].get<int64_t>() + r["coinsEarned"].get<int64_t>() - spent);
    // Every box it lost was one it loaded, and a loss by a cause means that cause's loss count moved.
    const int loaded = r["boxesLoaded"], lost = r["boxesLost"]["sharks"].get<int>() + r["boxesLost"]["waves"].get<int>() +
                                                r["boxesLost"]["dryTanks"].get<int>();
    EXPECT_GE(loaded, 10 * r["deliveries"].get<int>()) << r.dump();
    EXPECT_LE(lost, loaded);
    for (const char* cause : {"sharks", "waves", "dryTanks"})
      EXPECT_EQ(r["boxesLost"][cause].get<int>() > 0, r["losses"][cause].get<int>() > 0) << cause << ": " << r.dump();
  }
}

// Once the last ship is owned the passage is open from the start, and the level is the voyage to it
// through every strait, with stops to refuel: a minute and a half at least, on either layout.
TEST_F(Autopilot, ALevelAfterTheLastShipIsStillAVoyage) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(fmt::format("stored level {}", stored));
    const fs::path start = dir_ / fmt::format("last{}.json", stored), report = dir_ / fmt::format("last{}.report.json", stored);
    std::ofstream(start) << json{{"prefs", {{"CurrentLevel", stored}, {"ShipLevel", 3}}}}.dump();
    std::string out;
    ASSERT_EQ(Run(fmt::format("--headless --autoplay --autoplay-levels 1 --seed 1 --seconds 600 --data-dir '{}' --scenario '{}' "
                              "--autoplay-report '{}'",
                              (dir_ / fmt::format("data-last{}", stored)).string(), start.string(), report.string()),
                  out),
              0)
        << out;
    const json r = Read(report);
    ASSERT_EQ(r["levelMinutes"].size(), 1u) << "the passage was never reached: " << r.dump();
    EXPECT_GE(r["levelMinutes"][0].get<double>(), 1.5);
    EXPECT_EQ(r["storedLevel"], stored + 1);
    for (const json& p : r["purchases"]) EXPECT_NE(p["what"], "ship") << "no ship to buy: the level ended through the passage";
    EXPECT_EQ(r["losses"]["dryTanks"], 0) << "every hop within a tank";
  }
}

// Three minutes of the odd layout (its quicker sharks and two waves at a time), recorded, then
// played back on a fresh store: the same stored values and the same objects, field for field.
TEST_F(Autopilot, ReplayOfARecordedSessionEndsInTheSameState) {
  const fs::path replay = dir_ / "session.replay.json";
  std::string out;
  ASSERT_EQ(
      Run(fmt::format("--headless --autoplay --seed 4 --seconds 180 --data-dir '{}' --scenario '{}' --record '{}' --dump '{}'",
                      (dir_ / "live").string(), StartAt(1).string(), replay.string(), (dir_ / "live.dump.json").string()),
          out),
      0)
      << out;
  ASSERT_EQ(Run(fmt::format("--headless --replay '{}' --data-dir '{}' --dump '{}'", replay.string(), (dir_ / "again").string(),
                            (dir_ / "again.dump.json").string()),
                out),
            0)
      << out;
  const json live = Final(Read(dir_ / "live.dump.json")), again = Final(Read(dir_ / "again.dump.json"));
  EXPECT_EQ(live["frame"], again["frame"]);
  EXPECT_EQ(live["prefs"], again["prefs"]);
  ASSERT_EQ(live["objects"].size(), again["objects"].size());
  for (size_t i = 0; i < live["objects"].size(); ++i)
    ASSERT_EQ(live["objects"][i], again["objects"][i]) << "first difference at " << live["objects"][i]["path"];
  // The session did something worth replaying: coins came in (held, or spent on a boost).
  EXPECT_GT(live["prefs"].value("CoinsCount", 0) + live["prefs"].value("LEVEL_CARGO", 0) + live["prefs"].value("LEVEL_FUEL", 0),
            0);
  const json events = Read(replay)["events"];
  EXPECT_GT(events.size(), 20u);
}

TEST_F(Autopilot, ReplayOfOtherContentOrABrokenFileIsRefused) {
  const fs::path replay = dir_ / "short.replay.json";
  std::string out;
  ASSERT_EQ(Run(fmt::format("--headless --autoplay --seconds 3 --data-dir '{}' --record '{}'", (dir_ / "live").string(),
                            replay.string()),
                out),
            0)
      << out;
  json j = Read(replay);
  j["contentHash"] = "fnv1a64:0000000000000000";
  const fs::path other = dir_ / "other.replay.json";
  std::ofstream(other) << j.dump();
  EXPECT_EQ(Run(fmt::format("--headless --replay '{}' --data-dir '{}'", other.string(), (dir_ / "d1").string()), out), 2) << out;
  EXPECT_NE(out.find("was recorded with other content"), std::string::npos) << out;

  struct Case {
    const char* name;
    std::function<void(json&)> damage;
    const char* says;
  } cases[] = {
      {"not json", nullptr, "not a replay file"},
      {"unknown event",
       [](json& r) {
         r["events"].push_back({r["frames"], "jump"});
       },
       "unknown event \"jump\""},
      {"frame past the end",
       [](json& r) {
         r["events"].push_back({r["frames"].get<int64_t>() + 5, "release"});
       },
       "past the end"},
      {"no seed", [](json& r) { r.erase("seed"); }, "malformed replay"},
      // Held to ranges as a scenario is: these hung, played nothing with exit 0, wrapped or steered.
      {"1e12 frames", [](json& r) { r["frames"] = 1e12; }, "frames 1000000000000.0 is not a whole number from 0 to 60000000"},
      {"2^63-1 frames", [](json& r) { r["frames"] = std::numeric_limits<int64_t>::max(); }, "frames 9223372036854775807 is not"},
      {"a seed of 1.8e20", [](json& r) { r["seed"] = 1.84467e20; }, "seed 1.84467e+20 is not a whole number"},
      {"a stored 1e10",
       [](json& r) {
         r["prefs"].push_back({"CoinsCount", "int", 10000000000});
       },
       "10000000000 does not fit a 32-bit"},
      {"a stick of 1e300 (an infinite float)",
       [](json& r) {
         r["events"].push_back({r["frames"], "stick", 1e300, 0});
       },
       "a stick direction is two numbers from -1 to 1"},
      {"a stick past its rim",
       [](json& r) {
         r["events"].push_back({r["frames"], "stick", 3, 0});
       },
       "a stick direction"},
      {"events beyond the frames",
       [](json& r) {
         r["frames"] = 0;
         r["events"] = json::array();
         for (int i = 0; i < 17; ++i) r["events"].push_back({0, "release"});
       },
       "17 events for 0 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path f = dir_ / "broken.replay.json";
    if (c.damage) {
      json d = Read(replay);
      c.damage(d);
      std::ofstream(f) << d.dump();
    } else {
      std::ofstream(f) << "{\"replay\": 1, ";
    }
    EXPECT_EQ(Run(fmt::format("--headless --replay '{}' --data-dir '{}'", f.string(), (dir_ / "d2").string()), out), 2) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find(f.string()), std::string::npos) << "the message names the file: " << out;
  }

  // A replay in a window stops at --seconds as a headless one does.
  EXPECT_EQ(Run(fmt::format("--replay '{}' --seconds 0.5 --fast --data-dir '{}'", replay.string(), (dir_ / "d3").string()), out),
            0)
      << out;
  EXPECT_NE(out.find(": 30 frames, 0.5 s of game time"), std::string::npos) << out;
}

}  // namespace

namespace {

// A balance pass too short for any level to end says so for each layout, and still writes its report
// and both plots.
TEST_F(Autopilot, BalanceReportCallsALevelNoRunEndedUnwinnable) {
  const fs::path out = dir_ / "balance";
  std::string text;
  ASSERT_EQ(Run(fmt::format("--balance 4 --balance-levels 2 --seconds 20 --jobs 2 --balance-out '{}'", out.string()), text), 0)
      << text;
  const json r = Read(out / "report.json");
  ASSERT_EQ(r["runs"].size(), 4u);
  EXPECT_EQ(r["levelsPerRun"], 2);
  for (const json& run : r["runs"]) {
    EXPECT_EQ(run["exit"], 0) << run.dump();
    EXPECT_TRUE(run["levelMinutes"].empty());
    EXPECT_FALSE(run["coinsOverTime"].empty()) << "the run's count came back";
    EXPECT_TRUE(run["boxesLoaded"].is_number() && run["boxesLost"].contains("dryTanks")) << run.dump();
  }
  // Each layout's summary follows its runs level by level, the layouts alternating.
  EXPECT_EQ(r["summary"]["even"]["levels"].size(), 2u);
  EXPECT_EQ(r["summary"]["even"]["levels"][1]["layout"], "odd");
  EXPECT_EQ(r["summary"]["odd"]["levels"][1]["layout"], "even");
  EXPECT_EQ(r["summary"]["odd"]["tankBoostRuns"], 0);
  EXPECT_TRUE(r["summary"]["even"]["lostShare"].contains("sharksAndWaves"));
  EXPECT_EQ(r["runs"][0]["layout"], "even");
  EXPECT_EQ(r["runs"][1]["layout"], "odd");
  for (const char* layout : {"even", "odd"}) {
    EXPECT_EQ(r["summary"][layout]["levelEnded"], 0) << layout;
    bool warned = false;
    for (const json& w : r["warnings"])
      warned = warned || w.get<std::string>().find(fmt::format("the {} layout's level looks unwinnable", layout)) == 0;
    EXPECT_TRUE(warned) << layout << ": " << r["warnings"].dump();
    EXPECT_NE(text.find(fmt::format("the {} layout's level looks unwinnable", layout)), std::string::npos) << text;
  }
  for (const char* png : {"coins.png", "minutes.png"}) {
    std::ifstream in(out / png, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << png;
  }
}

}  // namespace

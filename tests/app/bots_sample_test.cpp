// The bots sample, played by the real executable headless: bots stand until the scene's start, then
// wander; a tap on the ground sends every one of them there, and each ends its walk at the point and
// goes back to choosing what to do.
#include "engine/core/math.h"

#include "app/exe_run.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the Bots sample with `steps` and returns the dump's snapshots.
json RunBots(json steps, double until, const std::string& tag) {
  json scenario = {{"seed", 5}, {"fps", 60}, {"until", until}, {"objects", {"Bot*", "Marker"}}, {"steps", steps}};
  return exerun::PlayScene("Bots", scenario, "bots-sample-" + tag).snapshots;
}

const json* Find(const json& shot, const std::string& path) {
  for (const json& o : shot["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
json Data(const json& object) {
  for (const json& c : object["components"])
    if (c["type"] == "BotsStateData") return c["fields"];
  return {};
}
engine::Vec3 Vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

TEST(BotsSample, BotsIdleUntilTheStartThenWander) {
  json steps = json::array({{{"at", 0.5}, {"dump", "before"}}, {{"at", 6}, {"dump", "wandering"}}});
  json shots = RunBots(steps, 6.1, "wander");
  ASSERT_GE(shots.size(), 2u);
  int walking = 0;
  for (int i = 0; i < 12; ++i) {
    const std::string bot = fmt::format("Bot{}", i);
    const json* before = Find(shots[0], bot);
    const json* after = Find(shots[1], bot);
    ASSERT_TRUE(before && after) << bot;
    EXPECT_EQ(Data(*before)["CurrentState"], "IdleState") << bot;
    if (glm::length(Vec((*after)["position"]) - Vec((*before)["position"])) > 0.5f) ++walking;
  }
  EXPECT_GE(walking, 10) << "nearly every bot has walked off (one may have drawn a point next to itself)";
}

TEST(BotsSample, ATapOnTheGroundSendsEveryBotThereAndEachArrives) {
  // The camera sees Marker where it waits below the island; a tap on an empty spot of ground is a
  // tap on the object "ClickSpot", placed there for this purpose.
  json steps = json::array({{{"at", 2}, {"tap", "ClickSpot"}}});
  for (int k = 1; k <= 100; ++k) steps.push_back({{"at", 2 + k * 0.1}, {"dump", fmt::format("t{}", k)}});
  json shots = RunBots(steps, 12.1, "click");
  ASSERT_GE(shots.size(), 100u);
  const json* marker = Find(shots[0], "Marker");
  ASSERT_TRUE(marker);
  const engine::Vec3 point = Vec((*marker)["position"]);
  EXPECT_NEAR(point.x, -4, 0.3f);
  EXPECT_NEAR(point.z, 3, 0.3f);
  for (int i = 0; i < 12; ++i) {
    const std::string bot = fmt::format("Bot{}", i);
    SCOPED_TRACE(bot);
    EXPECT_EQ(Data(*Find(shots[0], bot))["CurrentState"], "MoveToPositionState");
    // The walk ends only on arrival: the last look before it ended finds the bot a tenth of a
    // second's walk (0.22 units) from its place round the tapped point, and that place lies on the
    // point or the two rings of 0.9 and 1.8 units round it.
    bool arrived = false;
    engine::Vec3 last(NAN);
    json lastGoal;
    for (const json& shot : shots) {
      const json* o = Find(shot, bot);
      if (!o) continue;
      if (Data(*o)["CurrentState"] != "MoveToPositionState") {
        ASSERT_TRUE(lastGoal.is_array()) << "left the walk before the first look";
        const engine::Vec3 goal = Vec(lastGoal);
        EXPECT_LT(glm::length(glm::vec2(last.x - goal.x, last.z - goal.z)), 0.3f);
        EXPECT_LT(glm::length(glm::vec2(goal.x - point.x, goal.z - point.z)), 1.85f);
        arrived = true;
        break;
      }
      last = Vec((*o)["position"]);
      lastGoal = Data(*o)["PositionToMove"];
    }
    EXPECT_TRUE(arrived);
  }
}

}  // namespace

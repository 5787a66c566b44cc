// The swipes and the taps-and-drags samples, played by the real executable headless with pointer
// steps: strokes read in four and in eight directions (E switches) and a stroke under half a
// centimetre reads as none; a tap reaches the tap events, a press on a crate and a drag carry it,
// and a drag along the strip reaches the viewport drag in fractions of the screen.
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

struct SampleRun {
  json snapshots;
  std::string out;
  json Fields(const std::string& shot, const std::string& path, const std::string& type) const {
    for (const json& s : snapshots)
      if (s["name"] == shot)
        for (const json& o : s["objects"])
          if (o["path"] == path)
            for (const json& c : o["components"])
              if (c["type"] == type) return c["fields"];
    return {};
  }
  json Position(const std::string& shot, const std::string& path) const {
    for (const json& s : snapshots)
      if (s["name"] == shot)
        for (const json& o : s["objects"])
          if (o["path"] == path) return o["position"];
    return {};
  }
};

SampleRun Play(const std::string& scene, json steps, double until, const std::string& tag) {
  json scenario = {{"fps", 60}, {"until", until}, {"objects", json::array()}, {"steps", steps}};
  exerun::SceneRun played = exerun::PlayScene(scene, scenario, "input-sample-" + tag);
  return {played.snapshots, played.out};
}

TEST(SwipesSample, StrokesReadInFourThenEightDirectionsAndShortOnesReadNone) {
  // Strokes from the screen's middle (headless: 540 x 960 at 160 dpi, 63 dots a centimetre), each
  // followed by a look at the sample's view. E switches to eight directions after the fourth.
  struct Stroke {
    double degreesRightOfUp, pixels;
    const char* expected;  // nullptr: no swipe
  };
  const Stroke strokes[] = {
      {0, 200, "Up"},       {35, 200, "Up"}, {90, 200, "Right"},     {0, 30, nullptr},    // four directions
      {30, 200, "UpRight"}, {20, 200, "Up"}, {225, 200, "DownLeft"}, {180, 30, nullptr},  // eight
  };
  json steps = json::array();
  double t = 0.2;
  for (size_t i = 0; i < std::size(strokes); ++i) {
    if (i == 4) steps.push_back({{"at", t - 0.05}, {"key", "E"}});
    const double r = strokes[i].degreesRightOfUp * 3.14159265358979 / 180;
    const double x = 270 + std::sin(r) * strokes[i].pixels, y = 480 + std::cos(r) * strokes[i].pixels;
    steps.push_back({{"at", t}, {"pointer", {270, 480}}, {"phase", "Began"}});
    steps.push_back({{"at", t + 0.1}, {"pointer", {x, y}}, {"phase", "Moved"}});
    steps.push_back({{"at", t + 0.2}, {"pointer", {x, y}}, {"phase", "Ended"}});
    steps.push_back({{"at", t + 0.3}, {"dump", fmt::format("s{}", i)}, {"objects", {"Input"}}});
    t += 0.4;
  }
  SampleRun run = Play("Swipes", steps, t, "swipes");
  int count = 0;
  for (size_t i = 0; i < std::size(strokes); ++i) {
    SCOPED_TRACE(fmt::format("stroke {}: {} degrees right of up, {} px", i, strokes[i].degreesRightOfUp, strokes[i].pixels));
    json view = run.Fields(fmt::format("s{}", i), "Input", "SwipeArrow");
    ASSERT_TRUE(view.is_object()) << run.out;
    if (strokes[i].expected) {
      ++count;
      EXPECT_EQ(view["lastSwipe"], strokes[i].expected);
    }
    EXPECT_EQ(view["swipeCount"], count) << "a short stroke is no swipe";
  }
  json input = run.Fields("s7", "Input", "SwipeInput");
  EXPECT_EQ(input["useEightDirections"], true);
}

TEST(TapsAndDragsSample, ATapAndDragsReachTheirEvents) {
  json steps = json::array({
      {{"at", 0.2}, {"tap", "Canvas/Help"}},
      {{"at", 0.4}, {"dump", "tapped"}, {"objects", {"Input", "Crate0"}}},
      {{"at", 0.5}, {"press", "Crate0"}},
      {{"at", 0.6}, {"pointer", {300, 450}}, {"phase", "Moved"}},
      {{"at", 0.8}, {"pointer", {350, 400}}, {"phase", "Moved"}},
      {{"at", 0.9}, {"dump", "carrying"}, {"objects", {"Input", "Crate0"}}},
      {{"at", 1.0}, {"pointer", {350, 400}}, {"phase", "Ended"}},
      {{"at", 1.2}, {"pointer", {100, 60}}, {"phase", "Began"}},
      {{"at", 1.3}, {"pointer", {200, 60}}, {"phase", "Moved"}},
      {{"at", 1.4}, {"pointer", {262, 60}}, {"phase", "Moved"}},
      {{"at", 1.5}, {"pointer", {262, 60}}, {"phase", "Ended"}},
      {{"at", 1.7}, {"dump", "done"}, {"objects", {"Input", "Crate0"}}},
  });
  SampleRun run = Play("TapsAndDrags", steps, 1.8, "taps");
  json tapped = run.Fields("tapped", "Input", "TapDragLog");
  ASSERT_TRUE(tapped.is_object()) << run.out;
  EXPECT_EQ(tapped["tapDowns"], 1);
  EXPECT_EQ(tapped["tapUps"], 1);
  EXPECT_EQ(tapped["taken"], "") << "a tap on the sky takes nothing";

  json carrying = run.Fields("carrying", "Input", "TapDragLog");
  EXPECT_EQ(carrying["taken"], "Crate0");
  EXPECT_EQ(carrying["dropped"], "");
  const json before = run.Position("tapped", "Crate0"), during = run.Position("carrying", "Crate0"),
             after = run.Position("done", "Crate0");
  ASSERT_TRUE(before.is_array() && during.is_array() && after.is_array());
  EXPECT_GT(std::hypot(during[0].get<double>() - before[0].get<double>(), during[2].get<double>() - before[2].get<double>()), 2)
      << "the crate followed the pointer over the quay";
  EXPECT_NEAR(during[1].get<double>(), 0.51, 0.05) << "carried on the plane, a crate's half height over the deck";

  json done = run.Fields("done", "Input", "TapDragLog");
  EXPECT_EQ(done["dropped"], "Crate0");
  EXPECT_EQ(after, during) << "dropped where it was let go; the strip's drag does not move it";
  // 162 px along a 540-px-wide screen is 0.3 of its width.
  EXPECT_NEAR(done["viewportDrag"][0].get<double>(), 0.3, 0.005);
  EXPECT_NEAR(done["viewportDrag"][1].get<double>(), 0, 1e-6);
  EXPECT_THAT(run.out, ::testing::HasSubstr("Took Crate0"));
}

}  // namespace

namespace {

TEST(SandboxSampleKeys, ANumberKeyOpensItsSample) {
  // 4 is the fourth sample of the sandbox's list, Aim: its arch is there at the end of the run.
  SampleRun run = Play("Sandbox", json::array({{{"at", 0.3}, {"key", "4"}}}), 1, "sandbox-keys");
  bool arch = false, sandbox = false;
  for (const json& s : run.snapshots)
    if (s["name"] == "final")
      for (const json& o : s["objects"]) {
        arch = arch || o["path"] == "Arch";
        sandbox = sandbox || o["path"] == "SampleKeys";
      }
  EXPECT_TRUE(arch) << run.out;
  EXPECT_FALSE(sandbox) << "the sandbox is gone";
}

}  // namespace

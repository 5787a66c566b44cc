// The aim sample, played by the real executable headless: a press on a rock turns the camera's gun
// to it, a press on another turns it on; a long drag along the strip turns the left turret only as
// far as its limit allows; T sends the coin over the arch to its far end.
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

constexpr double kDeg = 3.14159265358979 / 180;

json Play(json steps, double until) {
  return exerun::PlayScene("Aim", {{"fps", 60}, {"until", until}, {"objects", json::array()}, {"steps", steps}}, "aim-sample")
      .snapshots;
}

const json* Find(const json& shots, const std::string& shot, const std::string& path) {
  for (const json& s : shots)
    if (s["name"] == shot)
      for (const json& o : s["objects"])
        if (o["path"] == path) return &o;
  return nullptr;
}

// The angle between where an object with these world Euler angles looks (+z) and the way from
// `from` to `to`, in degrees.
double AimError(const json& euler, const json& from, const json& to) {
  const double x = euler[0].get<double>() * kDeg, y = euler[1].get<double>() * kDeg;
  const double f[3] = {std::sin(y) * std::cos(x), -std::sin(x), std::cos(y) * std::cos(x)};
  double d[3] = {to[0].get<double>() - from[0].get<double>(), to[1].get<double>() - from[1].get<double>(),
                 to[2].get<double>() - from[2].get<double>()};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return std::acos(std::clamp((f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) / len, -1.0, 1.0)) / kDeg;
}

TEST(AimSample, TheGunTurnsToThePressedRockAndTheTurretStopsShortOfItsLimit) {
  const json watched = {"Main Camera/AimGun", "Rock*", "DragTurret", "Thrown", "Arch/*"};
  json steps = json::array({
      {{"at", 0.1}, {"dump", "start"}, {"objects", watched}},
      {{"at", 0.2}, {"press", "Rock2"}},
      {{"at", 0.3}, {"release", "Rock2"}},
      {{"at", 1.2}, {"dump", "rock2"}, {"objects", watched}},
      {{"at", 1.3}, {"press", "Rock0"}},
      {{"at", 1.4}, {"release", "Rock0"}},
      {{"at", 2.3}, {"dump", "rock0"}, {"objects", watched}},
      // A drag along the strip of most of its width, in steps of 54 px (a tenth of the width: 7
      // degrees each): the seventh step would reach 49 degrees and is dropped, and so are the rest.
      {{"at", 2.4}, {"pointer", {30, 80}}, {"phase", "Began"}},
  });
  for (int k = 1; k <= 9; ++k) steps.push_back({{"at", 2.4 + k * 0.05}, {"pointer", {30 + 54 * k, 80}}, {"phase", "Moved"}});
  steps.push_back({{"at", 2.95}, {"pointer", {516, 80}}, {"phase", "Ended"}});
  steps.push_back({{"at", 3.0}, {"key", "T"}});
  steps.push_back({{"at", 3.1}, {"dump", "dragged"}, {"objects", watched}});
  json shots = Play(steps, 12);

  const json* gunStart = Find(shots, "start", "Main Camera/AimGun");
  const json* gun2 = Find(shots, "rock2", "Main Camera/AimGun");
  const json* gun0 = Find(shots, "rock0", "Main Camera/AimGun");
  const json* rock2 = Find(shots, "rock2", "Rock2");
  const json* rock0 = Find(shots, "rock0", "Rock0");
  ASSERT_TRUE(gunStart && gun2 && gun0 && rock2 && rock0);
  EXPECT_GT(AimError((*gunStart)["euler"], (*gunStart)["position"], (*rock2)["position"]), 10) << "not aimed before the press";
  EXPECT_LT(AimError((*gun2)["euler"], (*gun2)["position"], (*rock2)["position"]), 3);
  EXPECT_LT(AimError((*gun0)["euler"], (*gun0)["position"], (*rock0)["position"]), 3);

  const json* turret = Find(shots, "dragged", "DragTurret");
  ASSERT_TRUE(turret);
  json fields;
  for (const json& c : (*turret)["components"])
    if (c["type"] == "ViewportDragExampleGun") fields = c["fields"];
  EXPECT_NEAR(fields["currentAngle"][1].get<double>(), 42, 0.01) << "six steps of 7 degrees; the seventh would pass 45";

  const json* thrownEnd = Find(shots, "final", "Thrown");
  ASSERT_TRUE(thrownEnd);
  EXPECT_NEAR((*thrownEnd)["position"][0].get<double>(), 4, 0.2) << "the coin came down at the arch's far end";
}

}  // namespace

// Runs of the real executable on the Game scene, headless, with a scenario of real inputs (stick
// moves, taps), and the snapshots its dump holds, looked at by object path.
#pragma once

#include "engine/core/math.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>

namespace gamerun {

inline const std::filesystem::path kBinary = std::filesystem::path(HARBOR_BINARY_DIR) / "harbor-run";

inline engine::Vec3 Vec(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

struct Snapshot {
  nlohmann::json j;
  const nlohmann::json* Object(const std::string& path) const {
    for (const nlohmann::json& o : j["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  engine::Vec3 Position(const std::string& path) const {
    const nlohmann::json* o = Object(path);
    return o ? Vec((*o)["position"]) : engine::Vec3(NAN);
  }
  engine::Vec3 Euler(const std::string& path) const {
    const nlohmann::json* o = Object(path);
    return o ? Vec((*o)["euler"]) : engine::Vec3(NAN);
  }
  bool Active(const std::string& path) const {
    const nlohmann::json* o = Object(path);
    return o && (*o)["activeInHierarchy"].get<bool>();
  }
  // A component's fields; null json when the object or component is absent.
  nlohmann::json Fields(const std::string& path, const std::string& type) const {
    if (const nlohmann::json* o = Object(path))
      for (const nlohmann::json& c : (*o)["components"])
        if (c["type"] == type) return c["fields"];
    return {};
  }
  bool Logged(const std::string& text) const {
    for (const nlohmann::json& e : j["log"])
      if (e["text"].get<std::string>() == text) return true;
    return false;
  }
};

// Runs `scenario` with a fresh store in `dir` (run number `run`), after a tap on the start screen,
// dumping the objects that match `watched` in every snapshot; the snapshots by name ("final" last).
inline std::map<std::string, Snapshot> Play(nlohmann::json scenario, const nlohmann::json& watched,
                                            const std::filesystem::path& dir, int run) {
  namespace fs = std::filesystem;
  const fs::path file = dir / fmt::format("run{}.json", run);
  const fs::path dump = dir / fmt::format("run{}.dump.json", run);
  const fs::path data = dir / fmt::format("data{}", run);
  const fs::path out = dir / fmt::format("run{}.out.txt", run);
  scenario["objects"] = watched;
  // The start screen takes the first touch: play begins with a tap on it, as a player's does.
  if (!scenario.contains("steps")) scenario["steps"] = nlohmann::json::array();
  scenario["steps"].insert(scenario["steps"].begin(), nlohmann::json{{"at", 0.05}, {"tap", "Dialogs/StartGameMenu/TapToStart"}});
  if (scenario.contains("steps"))
    for (nlohmann::json& step : scenario["steps"])
      if (step.contains("dump")) step["objects"] = watched;
  std::ofstream(file) << scenario.dump(1);
  // The browser build's tests replay these very scenarios through the wasm runner: keep a copy.
  if (const char* keep = std::getenv("HARBOR_KEEP_SCENARIOS"); keep && *keep) {
    std::error_code ec;
    fs::create_directories(keep, ec);
    fs::copy_file(file, fs::path(keep) / fmt::format("{}-run{}.json", dir.filename().string(), run),
                  fs::copy_options::overwrite_existing, ec);
  }
  const std::string cmd = fmt::format("'{}' --headless --scenario '{}' --dump '{}' --data-dir '{}' >'{}' 2>&1", kBinary.string(),
                                      file.string(), dump.string(), data.string(), out.string());
  const int raw = std::system(cmd.c_str());
  std::map<std::string, Snapshot> shots;
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd << "\n" << std::ifstream(out).rdbuf();
  std::ifstream in(dump);
  if (!in) return shots;
  nlohmann::json d = nlohmann::json::parse(in);
  for (nlohmann::json& s : d["snapshots"]) shots[s["name"].get<std::string>()] = Snapshot{s};
  return shots;
}

}  // namespace gamerun

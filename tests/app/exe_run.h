// Runs of the real executable from a test: the command line quoted for the shell, what it printed
// read back, and a scene played headless with a scenario, its dump's snapshots returned.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace exerun {

inline const std::filesystem::path kBinary = std::filesystem::path(HARBOR_BINARY_DIR) / "harbor-run";

struct Result {
  int status = -1;  // -1: killed by a signal (an abort or a stack overflow)
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs harbor-run with `args`, its output kept in `dir` (out.txt, and err.txt unless `mergeErr`
// puts both streams in `out`).
inline Result Run(const std::filesystem::path& dir, const std::vector<std::string>& args, bool mergeErr = false) {
  std::string cmd = Quote(kBinary.string());
  for (auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote((dir / "out.txt").string());
  cmd += mergeErr ? std::string(" 2>&1") : " 2>" + Quote((dir / "err.txt").string());
  const int raw = std::system(cmd.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir / "out.txt");
  if (!mergeErr) r.err = Slurp(dir / "err.txt");
  return r;
}

struct SceneRun {
  std::string out;           // both streams
  nlohmann::json snapshots;  // the dump's, null when it wrote none
};

// Plays `scene` headless with `scenario` and a fresh store, in a folder of its own named by `tag`
// (removed after); a run that does not exit 0 fails the test with its output.
inline SceneRun PlayScene(const std::string& scene, const nlohmann::json& scenario, const std::string& tag) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / fmt::format("harbor-{}-{}", tag, getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "run.json") << scenario.dump(1);
  const Result r = Run(dir,
                       {"--headless", "--scene", scene, "--scenario", (dir / "run.json").string(), "--dump",
                        (dir / "dump.json").string(), "--data-dir", (dir / "data").string()},
                       true);
  EXPECT_EQ(r.status, 0) << scene << " with " << scenario.dump() << "\n" << r.out;
  SceneRun run;
  run.out = r.out;
  nlohmann::json dump = nlohmann::json::parse(Slurp(dir / "dump.json"), nullptr, false);
  if (!dump.is_discarded()) run.snapshots = dump["snapshots"];
  fs::remove_all(dir);
  return run;
}

}  // namespace exerun

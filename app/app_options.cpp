#include "app/app_options.h"

#include "engine/core/application.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <sstream>

#ifndef HARBOR_SOURCE_CONTENT
#define HARBOR_SOURCE_CONTENT "content"
#endif

namespace fs = std::filesystem;

fs::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) exe = fs::absolute(argv0 ? argv0 : "", ec);
  return exe.parent_path();
}

fs::path DefaultContentDir(const fs::path& exeDir) {
  std::error_code ec;
  // An installed or copied build carries its content beside it; a build tree uses the sources'.
  if (!exeDir.empty() && fs::is_regular_file(exeDir / "content" / "scenes.json", ec)) return exeDir / "content";
  return fs::path(HARBOR_SOURCE_CONTENT);
}

ParsedOptions ParseAppOptions(int argc, const char* const* argv, const fs::path& exeDir, std::ostream& out,
                              std::ostream& err) {
  ParsedOptions result;
  AppOptions& o = result.options;
  CLI::App app{"Harbor Run: steer a cargo ship between ports.", "harbor-run"};
  app.get_formatter()->column_width(30);

  std::string content, dataDir, scenario, dump, screenshot;
  uint64_t seed = 0;
  float fps = 0;
  double seconds = 0;
  app.add_flag("--headless", o.headless, "No window and no GL; every frame advances 1/fps seconds");
  app.add_option("--scene", o.scene, "Scene to start, by name (Sandbox) or path; default scene 0, the game");
  app.add_option("--content", content, "Content folder; default the one beside the executable, else the source tree's");
  app.add_option("--data-dir", dataDir,
                 "Stored settings and captures; default $XDG_DATA_HOME/harbor-run, else ~/.local/share/harbor-run");
  auto* seedOpt = app.add_option("--seed", seed, "Random seed; default the scenario's, else 1 (headless) or random");
  auto* fpsOpt = app.add_option("--fps", fps, "Frames per second: the headless frame time (default 60), the window's cap")
                     ->check(CLI::Range(1.0, 1000.0));
  app.add_option("--scenario", scenario, "Scenario JSON: timed taps, keys, stick moves, calls and dumps");
  auto* secondsOpt = app.add_option("--seconds", seconds, "Seconds of game time to run; default the scenario's \"until\", else 5 headless")
                         ->check(CLI::NonNegativeNumber);
  app.add_option("--dump", dump, "Write snapshots of stored values, log and objects as JSON when the run ends");
  app.add_option("--screenshot", screenshot, "Render and write a PNG after --seconds (window mode)");
  app.add_flag("--check-content", o.checkContent, "Load every scene, template, asset and language file, list every problem");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as a "parse error" with status 0.
    std::ostringstream cliOut, cliErr;
    int status = app.exit(e, cliOut, cliErr);
    out << cliOut.str();
    err << cliErr.str();
    result.exitNow = true;
    result.exitStatus = status == 0 ? 0 : 2;
    return result;
  }

  if (*seedOpt) o.seed = seed;
  if (*fpsOpt) o.fps = fps;
  if (*secondsOpt) o.seconds = seconds;
  o.contentDir = content.empty() ? DefaultContentDir(exeDir) : fs::path(content);
  o.dataDir = dataDir.empty() ? engine::Application::DefaultDataDir() : fs::path(dataDir);
  o.scenario = scenario;
  o.dump = dump;
  o.screenshot = screenshot;

  auto usage = [&](const std::string& text) {
    err << "harbor-run: " << text << "\n";
    result.exitNow = true;
    result.exitStatus = 2;
    return result;
  };
  std::error_code ec;
  if (!fs::is_directory(o.contentDir, ec)) return usage("the content folder " + o.contentDir.string() + " does not exist");
  if (o.headless && !o.screenshot.empty())
    return usage("--screenshot draws the frame, so it needs the window: drop --headless");
  if (!o.scenario.empty() && !fs::is_regular_file(o.scenario, ec))
    return usage("the scenario " + o.scenario.string() + " does not exist");
  return result;
}

#include "app/app_options.h"

#include "engine/core/application.h"
#include "engine/core/parse_float.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <sstream>

#ifndef HARBOR_SOURCE_CONTENT
#define HARBOR_SOURCE_CONTENT "content"
#endif

namespace fs = std::filesystem;

bool ParseSeed(std::string_view text, uint64_t& out) {
  // from_chars takes neither a sign nor blanks for an unsigned type, and reports overflow.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseNumber(std::string_view text, double& out) {
  // The same in every locale, and no hex or leading blanks sneaking through.
  double value = 0;
  if (!engine::ParseDouble(text, value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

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
  app.footer("Exit status: 0 when the run went well, 1 when the content has problems, 2 for a usage or scenario error.");

  // Numbers are read here rather than by CLI11, which wraps "-3" into a huge seed and lets "nan" past
  // its range checks.
  std::string content, dataDir, scenario, dump, screenshot, seed, fps, seconds, levels, balance, jobs, record, replay, report, balanceOut;
  app.add_flag("--headless", o.headless, "No window and no GL; every frame advances 1/fps seconds");
  app.add_option("--scene", o.scene, "Scene to start, by name (Sandbox) or path; default scene 0, the game")->type_name("NAME");
  auto* contentOpt = app.add_option("--content", content, "Content folder; default the one beside the executable, else the source tree's")->type_name("DIR");
  auto* dataDirOpt = app.add_option("--data-dir", dataDir,
                 "Stored settings and captures; default $XDG_DATA_HOME/harbor-run, else ~/.local/share/harbor-run; "
                 "with --scenario or --replay a fresh scratch folder, removed at exit (never the player's)")->type_name("DIR");
  auto* seedOpt = app.add_option("--seed", seed, "Random seed; default the scenario's, else 1 (headless) or random")->type_name("N");
  auto* fpsOpt = app.add_option("--fps", fps, "Frames per second (1-1000): the headless frame time (default 60), the window's cap")->type_name("N");
  auto* scenarioOpt = app.add_option("--scenario", scenario, "Scenario JSON: timed taps, keys, stick moves, calls and dumps")->type_name("FILE");
  app.add_flag("--fast", o.fast, "Window: run the scenario's frames as fast as they render instead of in real time");
  auto* secondsOpt = app.add_option("--seconds", seconds, "Seconds of game time to run; default the scenario's \"until\", else 5 headless")->type_name("S");
  auto* dumpOpt = app.add_option("--dump", dump, "Write snapshots of stored values, log and objects as JSON when the run ends")->type_name("FILE");
  auto* screenshotOpt = app.add_option("--screenshot", screenshot, "Render and write a PNG after --seconds (window mode)")->type_name("FILE");
  app.add_flag("--check-content", o.checkContent, "Load every scene, template, asset and language file, list every problem");
  app.add_flag("--autoplay", o.autoplay, "The autopilot plays, through the stick and the buttons a player uses");
  auto* levelsOpt = app.add_option("--autoplay-levels", levels, "Autopilot: stop after N level ends")->type_name("N");
  auto* policyOpt = app.add_option("--policy", o.policy, "Autopilot: careful (steers round sharks and waves) or careless")->type_name("NAME");
  auto* reportOpt = app.add_option("--autoplay-report", report, "Autopilot: write its own count of the run as JSON")->type_name("FILE");
  auto* traceOpt = app.add_flag("--autoplay-trace", o.autoplayTrace, "Autopilot: print every stored level and balance it sees, as it sees them");
  auto* recordOpt = app.add_option("--record", record, "Write a replay: seed, stored values at the start, every input with its frame")->type_name("FILE");
  auto* replayOpt = app.add_option("--replay", replay, "Play a replay file back, frame for frame")->type_name("FILE");
  auto* balanceOpt = app.add_option("--balance", balance, "Balance report: RUNS headless autopilot runs over seeds and both layouts")->type_name("RUNS");
  auto* balanceOutOpt = app.add_option("--balance-out", balanceOut, "Balance: folder of the report and plots (default balance-report)")->type_name("DIR");
  auto* jobsOpt = app.add_option("--jobs", jobs, "Balance: runs at once (default the cores, at most 6)")->type_name("N");
  std::string balanceLevels;
  auto* balanceLevelsOpt = app.add_option("--balance-levels", balanceLevels, "Balance: levels each run plays (default 1)")->type_name("N");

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

  auto usage = [&](const std::string& text) {
    err << "harbor-run: " << text << "\n";
    result.exitNow = true;
    result.exitStatus = 2;
    return result;
  };
  if (*seedOpt) {
    uint64_t value = 0;
    if (!ParseSeed(seed, value)) return usage(fmt::format("--seed expects a whole number from 0 to {}, got \"{}\"", UINT64_MAX, seed));
    o.seed = value;
  }
  if (*fpsOpt) {
    double value = 0;
    if (!ParseNumber(fps, value) || value < kMinFps || value > kMaxFps)
      return usage(fmt::format("--fps expects frames per second from {:g} to {:g}, got \"{}\"", kMinFps, kMaxFps, fps));
    o.fps = static_cast<float>(value);
  }
  if (*secondsOpt) {
    double value = 0;
    if (!ParseNumber(seconds, value) || value < 0 || value > kMaxRunSeconds)
      return usage(fmt::format("--seconds expects seconds from 0 to {:.0f}, got \"{}\"", kMaxRunSeconds, seconds));
    o.seconds = value;
  }
  auto count = [&](CLI::Option* opt, const std::string& text, int low, int high, int& into) {
    double value = 0;
    if (!ParseNumber(text, value) || value != std::floor(value) || value < low || value > high) {
      usage(fmt::format("{} expects a whole number from {} to {}, got \"{}\"", opt->get_name(), low, high, text));
      return false;
    }
    into = static_cast<int>(value);
    return true;
  };
  if (*levelsOpt && !count(levelsOpt, levels, 1, 1000, o.autoplayLevels)) return result;
  if (*balanceOpt && !count(balanceOpt, balance, 1, 100000, o.balanceRuns)) return result;
  if (*jobsOpt && !count(jobsOpt, jobs, 1, 256, o.jobs)) return result;
  if (*balanceLevelsOpt && !count(balanceLevelsOpt, balanceLevels, 1, 100, o.balanceLevels)) return result;
  if (*balanceLevelsOpt && !*balanceOpt) return usage("--balance-levels goes with --balance");
  if (*policyOpt && o.policy != "careful" && o.policy != "careless")
    return usage(fmt::format("--policy expects careful or careless, got \"{}\"", o.policy));
  if ((*levelsOpt || *policyOpt || *reportOpt || *traceOpt) && !o.autoplay && !*balanceOpt)
    return usage("--autoplay-levels, --policy and --autoplay-report go with --autoplay");
  if (*replayOpt && (o.autoplay || *scenarioOpt || *recordOpt))
    return usage("--replay plays its own inputs: it goes without --autoplay, --scenario and --record");
  // An empty folder or file (a script's unset variable) is a mistake, not a request for the default.
  for (auto [opt, value] : {std::pair{contentOpt, &content}, {dataDirOpt, &dataDir}, {scenarioOpt, &scenario}, {dumpOpt, &dump},
                            {screenshotOpt, &screenshot}, {recordOpt, &record}, {replayOpt, &replay}, {reportOpt, &report},
                            {balanceOutOpt, &balanceOut}})
    if (*opt && value->empty()) return usage(fmt::format("{} was given an empty path", opt->get_name()));
  o.contentDir = content.empty() ? DefaultContentDir(exeDir) : fs::path(content);
  // Test input plays on a store of its own unless told where: a scenario's values or a replay's
  // reset must never land in the player's progress. The folder is made by ScratchDataDir.
  o.scratchData = dataDir.empty() && (*scenarioOpt || *replayOpt);
  o.dataDir = !dataDir.empty() ? fs::path(dataDir) : o.scratchData ? fs::path() : engine::Application::DefaultDataDir();
  o.scenario = scenario;
  o.dump = dump;
  o.screenshot = screenshot;
  o.record = record;
  o.replay = replay;
  o.autoplayReport = report;
  o.balanceOut = balanceOut.empty() ? fs::path("balance-report") : fs::path(balanceOut);

  std::error_code ec;
  if (!fs::is_directory(o.contentDir, ec))
    return usage("the content folder " + o.contentDir.string() + (fs::exists(o.contentDir, ec) ? " is not a folder" : " does not exist"));
  if (o.headless && !o.screenshot.empty())
    return usage("--screenshot draws the frame, so it needs the window: drop --headless");
  if (!o.scenario.empty() && !fs::is_regular_file(o.scenario, ec))
    return usage("the scenario " + o.scenario.string() + (fs::is_directory(o.scenario, ec) ? " is a folder, not a file" : " does not exist"));
  if (!o.replay.empty() && !fs::is_regular_file(o.replay, ec))
    return usage("the replay " + o.replay.string() + (fs::is_directory(o.replay, ec) ? " is a folder, not a file" : " does not exist"));
  for (const fs::path* out : {&o.dump, &o.screenshot, &o.record, &o.autoplayReport})
    if (!out->empty() && fs::is_directory(*out, ec)) return usage(out->string() + " is a folder: --dump and --screenshot name a file");
  return result;
}

ScratchDataDir::ScratchDataDir(AppOptions& options) {
  if (!options.scratchData || !options.dataDir.empty()) return;
  std::error_code ec;
  std::string name = (fs::temp_directory_path(ec) / "harbor-run-scratch-XXXXXX").string();
  // Without a temporary folder the name stays a template that cannot be made either, so the store
  // falls back to memory (it says so): still not the player's.
  mkdtemp(name.data());
  dir_ = name;
  options.dataDir = dir_;
}

ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

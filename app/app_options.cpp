/*
 * Turns the command line into a checked AppOptions, or into an exit status with its message.
 * ParseAppOptions drives it: DeclareOptions binds the options, CLI11 fills them, ReadValues
 * converts the numbers, CheckCombinations tests what goes together, then the paths and their
 * defaults are set and CheckPaths looks at the disk. Each of these three checks returns a string,
 * empty when all is sound, and the first that is not stops the chain. Numbers and paths travel as
 * raw text in RawOptions, whose option pointers tell a given option from an absent one.
 * ScratchDataDir acts after parsing, which only marks that a temporary store is wanted.
 */
#include "app/app_options.h"

#include "engine/core/application.h"
#include "engine/core/parse_float.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <tuple>
#include <vector>
#include <ostream>
#include <sstream>

#ifndef HARBOR_SOURCE_CONTENT
// Used when the build defines no path; being relative, it is looked up from the current directory.
#define HARBOR_SOURCE_CONTENT "content"
#endif

namespace fs = std::filesystem;

// On false, `out` may still have changed: "12x" stores 12 before the leftover "x" is noticed.
// Callers should read it only after true.
bool ParseSeed(std::string_view text, uint64_t& out) {
  // from_chars takes neither a sign nor blanks for an unsigned type, and reports overflow.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end test refuses a partly read text: "1e3" stops at the "e" with 1 read, so it fails
  // rather than becoming seed 1.
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool ParseNumber(std::string_view text, double& out) {
  // The same in every locale, and no hex or leading blanks sneaking through.
  double value = 0;
  // NaN has to be stopped here, because it compares false with both ends of a range and would pass
  // checks such as `value < low || value > high`. `out` keeps its old value on failure.
  if (!engine::ParseDouble(text, value) || !std::isfinite(value)) return false;
  out = value;
  return true;
}

fs::path ExecutableDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // A relative argv0 is completed with the current directory, so on this path the result depends
  // on being called before anything changes that directory.
  if (ec || exe.empty()) exe = fs::absolute(argv0 ? argv0 : "", ec);
  return exe.parent_path();
}

// Looks for scenes.json rather than just the folder, so an empty or unrelated "content" folder
// beside the executable is passed over. A lookup error counts as not found. The fallback is not
// tested here; CheckPaths does that.
fs::path DefaultContentDir(const fs::path& exeDir) {
  std::error_code ec;
  // An installed or copied build carries its content beside it; a build tree uses the sources'.
  if (!exeDir.empty() && fs::is_regular_file(exeDir / "content" / "scenes.json", ec)) return exeDir / "content";
  return fs::path(HARBOR_SOURCE_CONTENT);
}

namespace {

// The text of every option that takes a value, as given: numbers are read here rather than by CLI11,
// which wraps "-3" into a huge seed and lets "nan" past its range checks.
struct RawOptions {
  // CLI11 writes into these strings by reference during parse, so this struct must stay in place
  // until parsing is over.
  std::string content, dataDir, scenario, dump, screenshot, seed, fps, seconds, levels, balance, jobs, record, replay, report,
      balanceOut, language, size, balanceLevels;
  // The CLI::App owns these options; the pointers are unset until DeclareOptions fills them and
  // must not be used after the app is gone. `*opt` is true when the option appeared on the command
  // line, which is how a given but empty value differs from none.
  CLI::Option *contentOpt, *dataDirOpt, *seedOpt, *fpsOpt, *scenarioOpt, *secondsOpt, *dumpOpt, *screenshotOpt, *levelsOpt,
      *policyOpt, *reportOpt, *traceOpt, *recordOpt, *replayOpt, *balanceOpt, *balanceOutOpt, *jobsOpt, *languageOpt, *sizeOpt,
      *balanceLevelsOpt;
};

// Flags, --scene and --policy are bound straight to AppOptions; the rest land in RawOptions as
// text. A new option that takes a number or a path needs a string and a pointer there, plus its
// reading and checks further down.
void DeclareOptions(CLI::App& app, AppOptions& o, RawOptions& r) {
  app.get_formatter()->column_width(30);
  app.footer("Exit status: 0 when the run went well, 1 when the content has problems, 2 for a usage or scenario error.");
  app.add_flag("--headless", o.headless, "No window and no GL; every frame advances 1/fps seconds");
  app.add_option("--scene", o.scene, "Scene to start, by name (Sandbox) or path; default scene 0, the game")->type_name("NAME");
  r.contentOpt = app.add_option("--content", r.content,
                                "Content folder; default the one beside the executable, else the source tree's")
                     ->type_name("DIR");
  r.dataDirOpt = app.add_option(
                        "--data-dir", r.dataDir,
                        "Stored settings and captures; default $XDG_DATA_HOME/harbor-run, else ~/.local/share/harbor-run; "
                        "with --scenario or --replay a fresh scratch folder, removed at exit (never the player's)")
                     ->type_name("DIR");
  r.seedOpt =
      app.add_option("--seed", r.seed, "Random seed; default the scenario's, else 1 (headless) or random")->type_name("N");
  r.fpsOpt = app.add_option("--fps", r.fps, "Frames per second (1-1000): the headless frame time (default 60), the window's cap")
                 ->type_name("N");
  r.scenarioOpt = app.add_option("--scenario", r.scenario, "Scenario JSON: timed taps, keys, stick moves, calls and dumps")
                      ->type_name("FILE");
  app.add_flag("--fast", o.fast, "Window: run the scenario's frames as fast as they render instead of in real time");
  r.secondsOpt = app.add_option("--seconds", r.seconds,
                                "Seconds of game time to run; default the scenario's \"until\", else 5 headless")
                     ->type_name("S");
  r.dumpOpt = app.add_option("--dump", r.dump, "Write snapshots of stored values, log and objects as JSON when the run ends")
                  ->type_name("FILE");
  r.screenshotOpt =
      app.add_option("--screenshot", r.screenshot, "Render and write a PNG after --seconds (window mode)")->type_name("FILE");
  r.languageOpt = app.add_option("--language", r.language, "Language by its code (en, fr, de, ...), instead of the locale's")
                      ->type_name("CODE");
  r.sizeOpt = app.add_option("--size", r.size,
                             "Window: its drawable size in pixels, e.g. 1080x2400; default 9:16 fitted to the display")
                  ->type_name("WxH");
  app.add_flag("--check-content", o.checkContent, "Load every scene, template, asset and language file, list every problem");
  app.add_flag("--autoplay", o.autoplay, "The autopilot plays, through the stick and the buttons a player uses");
  r.levelsOpt = app.add_option("--autoplay-levels", r.levels, "Autopilot: stop after N level ends")->type_name("N");
  r.policyOpt =
      app.add_option("--policy", o.policy, "Autopilot: careful (steers round sharks and waves) or careless")->type_name("NAME");
  r.reportOpt =
      app.add_option("--autoplay-report", r.report, "Autopilot: write its own count of the run as JSON")->type_name("FILE");
  r.traceOpt = app.add_flag("--autoplay-trace", o.autoplayTrace,
                            "Autopilot: print every stored level and balance it sees, as it sees them");
  r.recordOpt = app.add_option("--record", r.record,
                               "Write a replay: seed, stored values at the start, every input with its frame")
                    ->type_name("FILE");
  r.replayOpt = app.add_option("--replay", r.replay, "Play a replay file back, frame for frame")->type_name("FILE");
  r.balanceOpt = app.add_option("--balance", r.balance,
                                "Balance report: RUNS headless autopilot runs over seeds and both layouts")
                     ->type_name("RUNS");
  r.balanceOutOpt = app.add_option("--balance-out", r.balanceOut,
                                   "Balance: folder of the report and plots (default balance-report)")
                        ->type_name("DIR");
  r.jobsOpt = app.add_option("--jobs", r.jobs, "Balance: runs at once (default the cores, at most 6)")->type_name("N");
  r.balanceLevelsOpt =
      app.add_option("--balance-levels", r.balanceLevels, "Balance: levels each run plays (default 1)")->type_name("N");
}

// The numbers and names: "" when all are sound, else the usage error to print.
std::string ReadValues(const RawOptions& r, AppOptions& o) {
  // The seed stays unset unless given, so "--seed 0" is a real seed of 0 and not a request for the
  // default.
  if (*r.seedOpt) {
    uint64_t value = 0;
    if (!ParseSeed(r.seed, value))
      return fmt::format("--seed expects a whole number from 0 to {}, got \"{}\"", UINT64_MAX, r.seed);
    o.seed = value;
  }
  double value = 0;
  if (*r.fpsOpt) {
    // The order matters: a failed ParseNumber leaves `value` alone, and the `||` then skips the
    // range tests, so an old value is never judged.
    if (!ParseNumber(r.fps, value) || value < kMinFps || value > kMaxFps)
      return fmt::format("--fps expects frames per second from {:g} to {:g}, got \"{}\"", kMinFps, kMaxFps, r.fps);
    o.fps = static_cast<float>(value);
  }
  if (*r.secondsOpt) {
    // `value` is shared with --fps, but ParseNumber overwrites it on success. Zero seconds is
    // accepted.
    if (!ParseNumber(r.seconds, value) || value < 0 || value > kMaxRunSeconds)
      return fmt::format("--seconds expects seconds from 0 to {:.0f}, got \"{}\"", kMaxRunSeconds, r.seconds);
    o.seconds = value;
  }
  // Reads counts through a double, so "1e3" is taken as 1000 while "2.5" fails because its floor
  // is 2. The cast comes after the range test, so the value fits an int.
  auto count = [](CLI::Option* opt, const std::string& text, int low, int high, int& into) -> std::string {
    double v = 0;
    if (!ParseNumber(text, v) || v != std::floor(v) || v < low || v > high)
      return fmt::format("{} expects a whole number from {} to {}, got \"{}\"", opt->get_name(), low, high, text);
    into = static_cast<int>(v);
    return "";
  };
  // The first element spells out std::tuple so that the type of the braced ones after it can be
  // deduced. The targets are pointers because the loop copies each tuple, and the result must
  // still reach AppOptions.
  for (auto [opt, text, low, high, into] : {std::tuple{r.levelsOpt, &r.levels, 1, 1000, &o.autoplayLevels},
                                            {r.balanceOpt, &r.balance, 1, 100000, &o.balanceRuns},
                                            {r.jobsOpt, &r.jobs, 1, 256, &o.jobs},
                                            {r.balanceLevelsOpt, &r.balanceLevels, 1, 100, &o.balanceLevels}})
    if (*opt)
      if (std::string error = count(opt, *text, low, high, *into); !error.empty()) return error;
  // Width and height keep their 0, meaning the default size, unless both sides parse and are in
  // range.
  if (*r.sizeOpt && !ParseWindowSize(r.size, o.width, o.height))
    return fmt::format("--size expects WIDTHxHEIGHT in pixels, each from {} to {}, got \"{}\"", kMinWindowSide, kMaxWindowSide,
                       r.size);
  // The match is exact, capitals included. ParseAutopilotPolicy knows the same two names, so a new
  // policy has to be added in both places.
  if (*r.policyOpt && o.policy != "careful" && o.policy != "careless")
    return fmt::format("--policy expects careful or careless, got \"{}\"", o.policy);
  return "";
}

// Which options go together: "" when they do, else the usage error.
std::string CheckCombinations(const RawOptions& r, const AppOptions& o) {
  // --balance also lets these through, since its runs are played by the autopilot without
  // --autoplay being given.
  if ((*r.levelsOpt || *r.policyOpt || *r.reportOpt || *r.traceOpt) && !o.autoplay && !*r.balanceOpt)
    return "--autoplay-levels, --policy and --autoplay-report go with --autoplay";
  if (*r.replayOpt && (o.autoplay || *r.scenarioOpt || *r.recordOpt))
    return "--replay plays its own inputs: it goes without --autoplay, --scenario and --record";
  // The option pointer is asked, not the number: balanceLevels is 1 by default, so its value
  // cannot show whether it was given.
  if (*r.balanceLevelsOpt && !*r.balanceOpt) return "--balance-levels goes with --balance";
  if (o.headless && *r.sizeOpt) return "--size sets the window's size, so it needs the window: drop --headless";
  // An empty folder or file (a script's unset variable) is a mistake, not a request for the default.
  for (auto [opt, value] : {std::pair{r.contentOpt, &r.content},
                            {r.dataDirOpt, &r.dataDir},
                            {r.scenarioOpt, &r.scenario},
                            {r.dumpOpt, &r.dump},
                            {r.screenshotOpt, &r.screenshot},
                            {r.recordOpt, &r.record},
                            {r.replayOpt, &r.replay},
                            {r.reportOpt, &r.report},
                            {r.balanceOutOpt, &r.balanceOut}})
    if (*opt && value->empty()) return fmt::format("{} was given an empty path", opt->get_name());
  return "";
}

// The files and folders named, once the content folder is known: "" when they are usable.
std::string CheckPaths(const AppOptions& o) {
  std::error_code ec;
  // Comes first because the language check below reads files inside this folder.
  if (!fs::is_directory(o.contentDir, ec))
    return "the content folder " + o.contentDir.string() +
           (fs::exists(o.contentDir, ec) ? " is not a folder" : " does not exist");
  if (o.headless && !o.screenshot.empty()) return "--screenshot draws the frame, so it needs the window: drop --headless";
  if (!o.scenario.empty() && !fs::is_regular_file(o.scenario, ec))
    return "the scenario " + o.scenario.string() +
           (fs::is_directory(o.scenario, ec) ? " is a folder, not a file" : " does not exist");
  if (!o.replay.empty() && !fs::is_regular_file(o.replay, ec))
    return "the replay " + o.replay.string() + (fs::is_directory(o.replay, ec) ? " is a folder, not a file" : " does not exist");
  // An output file may be missing or already exist; only a folder in its place is refused.
  for (const fs::path* out : {&o.dump, &o.screenshot, &o.record, &o.autoplayReport})
    if (!out->empty() && fs::is_directory(*out, ec)) return out->string() + " is a folder: --dump and --screenshot name a file";
  // An empty language means the locale's, so there is nothing to look up.
  if (!o.language.empty()) {
    const std::vector<std::string> codes = LanguageCodes(o.contentDir);
    if (std::find(codes.begin(), codes.end(), o.language) == codes.end())
      return fmt::format("--language expects the code of a language in {}: {}; got \"{}\"",
                         (o.contentDir / "Resources" / "Lang").string(), fmt::join(codes, ", "), o.language);
  }
  return "";
}

}  // namespace

// Splits at the first x: "1080x2400" gives 1080 and 2400. In "1080x24x5" the second part is
// "24x5", which is not read to its end, so the whole is refused.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  // from_chars accepts a minus for a signed int, hence the explicit test for it.
  auto whole = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return !part.empty() && part[0] != '-' && ec == std::errc() && end == part.data() + part.size();
  };
  if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return false;
  if (w < kMinWindowSide || w > kMaxWindowSide || h < kMinWindowSide || h > kMaxWindowSide) return false;
  // Written only now that both sides have passed, so a refused size never leaves half a result.
  width = w;
  height = h;
  return true;
}

std::vector<std::string> LanguageCodes(const fs::path& contentDir) {
  std::vector<std::string> codes;
  std::error_code ec;
  // With the error_code a missing folder gives an empty loop, and so an empty list, instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(contentDir / "Resources" / "Lang", ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    std::string line;
    // The header is the first line that is neither a comment nor blank: name;code;...
    while (std::getline(in, line)) {
      // The blank test must come first: it also catches an empty line, so `line[0]` is read only
      // when there is a character. Counting \r as blank covers files with Windows line ends.
      if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
      const size_t a = line.find(';');
      // When there is no first semicolon, npos is passed on, because npos + 1 would wrap to 0 and
      // search from the start. For "English;en;x", a is 7 and b is 10, so the code is the 2
      // characters from 8: "en".
      const size_t b = a == std::string::npos ? a : line.find(';', a + 1);
      if (b != std::string::npos) codes.push_back(line.substr(a + 1, b - a - 1));
      // Stops after the header whether or not it held a code, so a file adds at most one.
      break;
    }
  }
  // A directory is listed in no set order; sorting keeps the result and the error text that prints
  // it the same from run to run.
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Callers must look at exitNow before using the options: after an error they may be only partly
// filled.
ParsedOptions ParseAppOptions(int argc, const char* const* argv, const fs::path& exeDir, std::ostream& out, std::ostream& err) {
  ParsedOptions result;
  AppOptions& o = result.options;
  CLI::App app{"Harbor Run: steer a cargo ship between ports.", "harbor-run"};
  RawOptions r;
  DeclareOptions(app, o, r);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help as a "parse error" with status 0.
    std::ostringstream cliOut, cliErr;
    // Lets CLI11 format its message into local buffers, which then go to the caller's streams. Its
    // various nonzero codes are folded into 2 below, as the help footer promises.
    int status = app.exit(e, cliOut, cliErr);
    out << cliOut.str();
    err << cliErr.str();
    result.exitNow = true;
    result.exitStatus = status == 0 ? 0 : 2;
    return result;
  }
  std::string error = ReadValues(r, o);
  if (error.empty()) error = CheckCombinations(r, o);
  if (error.empty()) {
    // Set before CheckPaths, which tests this folder and looks up the language in it.
    o.contentDir = r.content.empty() ? DefaultContentDir(exeDir) : fs::path(r.content);
    // Test input plays on a store of its own unless told where: a scenario's values or a replay's
    // reset must never land in the player's progress. The folder is made by ScratchDataDir.
    o.scratchData = r.dataDir.empty() && (*r.scenarioOpt || *r.replayOpt);
    // Three cases: the folder given, an empty path for a scratch run, or the player's own. The
    // empty path is what ScratchDataDir waits for.
    o.dataDir = !r.dataDir.empty() ? fs::path(r.dataDir) : o.scratchData ? fs::path() : engine::Application::DefaultDataDir();
    o.scenario = r.scenario;
    o.dump = r.dump;
    o.screenshot = r.screenshot;
    o.record = r.record;
    o.replay = r.replay;
    o.autoplayReport = r.report;
    o.language = r.language;
    o.balanceOut = r.balanceOut.empty() ? fs::path("balance-report") : fs::path(r.balanceOut);
    error = CheckPaths(o);
  }
  if (!error.empty()) {
    err << "harbor-run: " << error << "\n";
    result.exitNow = true;
    result.exitStatus = 2;
  }
  return result;
}

// Does nothing unless a scratch store was asked for and no folder is set yet, so a second object
// made from the same options owns nothing. Create it before the store is opened and keep it until
// the run has finished with its files.
ScratchDataDir::ScratchDataDir(AppOptions& options) {
  if (!options.scratchData || !options.dataDir.empty()) return;
  std::error_code ec;
  // mkdtemp replaces the six X's in place, so it needs this writable string rather than a literal.
  std::string name = (fs::temp_directory_path(ec) / "harbor-run-scratch-XXXXXX").string();
  // Without a temporary folder the name stays a template that cannot be made either, so the store
  // falls back to memory (it says so): still not the player's.
  mkdtemp(name.data());
  // Set only here, so a non-empty dir_ marks the folder as this object's to delete; one given with
  // --data-dir never gets into it.
  dir_ = name;
  options.dataDir = dir_;
}

ScratchDataDir::~ScratchDataDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

// The command line of harbor-run:
//   harbor-run [--headless] [--scene NAME] [--content DIR] [--data-dir DIR] [--seed N] [--fps N]
//              [--scenario FILE] [--fast] [--seconds S] [--dump FILE] [--screenshot FILE] [--check-content]
//              [--language CODE] [--size WxH]
//              [--autoplay [--autoplay-levels N] [--policy careful|careless] [--autoplay-report FILE]]
//              [--record FILE] [--replay FILE] [--balance RUNS [--balance-out DIR] [--jobs N] [--balance-levels N]]
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AppOptions {
  bool headless = false;                 // no window and no GL; fixed frame time
  bool checkContent = false;             // list every content problem and exit
  std::optional<uint64_t> seed;          // engine random seed; else the scenario's, else 1 headless
  std::optional<float> fps;              // frames per second: headless frame time, window frame cap
  std::filesystem::path contentDir;      // always set after parsing
  std::filesystem::path dataDir;         // set after parsing, or by ScratchDataDir when scratchData
  bool scratchData = false;              // a scenario or replay without --data-dir: a temporary store
  std::string scene;                     // scene name ("Sandbox") or path; empty = scene 0
  std::filesystem::path scenario;        // scenario JSON; empty = none
  bool fast = false;                     // window: a scenario's frames as fast as they render
  std::optional<double> seconds;         // s of game time to run; else the scenario's "until"
  std::filesystem::path dump;            // dump JSON written at the end; empty = none
  std::filesystem::path screenshot;      // PNG after the run (window mode); empty = none
  bool autoplay = false;                 // the autopilot plays through the player's inputs
  int autoplayLevels = 0;                // stop after this many level ends; 0 = play on
  std::string policy = "careful";        // the autopilot's policy
  std::filesystem::path autoplayReport;  // the autopilot's own count as JSON; empty = none
  bool autoplayTrace = false;            // print each stored level and balance the autopilot sees
  std::filesystem::path record;          // replay file written at the end; empty = none
  std::filesystem::path replay;          // replay file to play back; empty = none
  int balanceRuns = 0;                   // > 0: the balance report over this many autopilot runs
  std::filesystem::path balanceOut;      // where the report and plots go
  int jobs = 0;                          // balance: processes at once; 0 = the cores, at most 6
  int balanceLevels = 1;                 // balance: levels each run plays from a fresh store
  std::string language;                  // a language code (Resources/Lang); empty = the locale's
  int width = 0, height = 0;             // window: drawable size in pixels; 0 = 9:16 fitted to the display
};

// What parsing decided: run with `options`, or exit at once with `exitStatus` (--help: 0; a usage
// error: 2) after printing what `ParseAppOptions` wrote to the streams.
struct ParsedOptions {
  AppOptions options;
  bool exitNow = false;
  int exitStatus = 0;
};

// Parses the command line. `exeDir` is where the executable lives (the default content folder is
// `exeDir/content` when it exists, else the source tree's). Help goes to `out`, errors to `err`.
ParsedOptions ParseAppOptions(int argc, const char* const* argv, const std::filesystem::path& exeDir, std::ostream& out,
                              std::ostream& err);

inline constexpr double kMinFps = 1, kMaxFps = 1000;  // frames per second
// The longest run a command line or scenario may ask for (s): over eleven days of game time, and far
// from the frame counts where a frame's start time loses its precision.
inline constexpr double kMaxRunSeconds = 1e6;

// A seed: decimal digits that fit 64 bits. False for anything else ("-3", "1e3", "", overflow).
bool ParseSeed(std::string_view text, uint64_t& out);
// A finite decimal number ("60", "0.5", "1e3"). False for text, "nan", "inf", overflow.
bool ParseNumber(std::string_view text, double& out);

// Makes the scratch data folder of options that ask for one (a fresh temporary folder, set as their
// dataDir) and removes it, with everything the run stored there, when it goes.
class ScratchDataDir {
 public:
  explicit ScratchDataDir(AppOptions& options);
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;

 private:
  std::filesystem::path dir_;
};

// The folder of the running executable (from /proc/self/exe, else argv[0]).
std::filesystem::path ExecutableDir(const char* argv0);
// The content folder used when --content is not given.
std::filesystem::path DefaultContentDir(const std::filesystem::path& exeDir);

inline constexpr int kMinWindowSide = 64, kMaxWindowSide = 8192;  // pixels, for --size
// "WIDTHxHEIGHT" (or "WIDTHXHEIGHT") in whole pixels, each side from kMinWindowSide to kMaxWindowSide.
bool ParseWindowSize(std::string_view text, int& width, int& height);
// The codes of the language files in contentDir/Resources/Lang (the second field of each header),
// sorted.
std::vector<std::string> LanguageCodes(const std::filesystem::path& contentDir);

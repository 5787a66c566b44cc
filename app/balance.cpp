// Sections: the runs (child processes, progress) · the report · the plots.
#include "app/balance.h"

#include "engine/core/math.h"
#include "engine/render/image.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Plays a batch of headless harbor-run child processes and turns their JSON reports into one
// report, a printed summary and two plots. RunBalance drives it in a fixed order: PlanRuns fills a
// vector of Run, RunAll starts the children and writes each one's exit status and parsed report
// back into its Run, and only then do MakeReport and the plots read that vector. PrintSummary
// works from the finished report alone. A run without a usable report still counts as a run, but
// adds no figures.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Run {  // NOLINT(bugprone-exception-escape): its implicit members throw only where the json's do, on lost memory
  int index = 0;
  int layout = 0;  // 0 even, 1 odd: the stored level the run starts from
  uint64_t seed = 1;
  fs::path dir;
  // Stays -1 when the child could not be started; RunAll tests for that.
  pid_t pid = -1;
  // The child's exit code, 128 plus the signal number if a signal ended it, or 127 if it never
  // started.
  int status = -1;
  // Null until the child's report.json is read back, and not an object if that fails, so readers
  // check is_object() before using it.
  json report;
};

// ---- the runs ------------------------------------------------------------------------------------

double RunSeconds(const AppOptions& o) { return o.seconds.value_or(kBalanceRunSeconds * o.balanceLevels); }
const char* LayoutName(int layout) { return layout ? "odd" : "even"; }

// Starts one child on the run's own folder and returns its pid at once, or -1 if it cannot start.
// RunAll does the waiting.
pid_t Spawn(const fs::path& exe, const AppOptions& o, const Run& r) {
  fs::create_directories(r.dir);
  // The temporary stream is closed at the end of this statement, so the scenario is on disk before
  // the child that reads it starts.
  std::ofstream(r.dir / "start.json") << json{{"prefs", {{"CurrentLevel", r.layout}}}}.dump() << '\n';
  std::vector<std::string> args = {exe.string(),
                                   "--headless",
                                   "--autoplay",
                                   "--autoplay-levels",
                                   std::to_string(o.balanceLevels),
                                   "--policy",
                                   o.policy,
                                   "--seed",
                                   std::to_string(r.seed),
                                   "--seconds",
                                   fmt::format("{:g}", RunSeconds(o)),
                                   "--content",
                                   o.contentDir.string(),
                                   "--data-dir",
                                   (r.dir / "data").string(),
                                   "--scenario",
                                   (r.dir / "start.json").string(),
                                   "--autoplay-report",
                                   (r.dir / "report.json").string()};
  // argv holds pointers into the strings of args, so args must stay alive and unchanged until
  // posix_spawn returns. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (r.dir / "run.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added: stdout is already the log here, so stderr joins
  // it through the same open file and the two do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // The path is used as given, with no PATH search, and the child gets this process's environment.
  // After a failure the value of pid is unspecified, hence the reset to -1.
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs come in pairs that share a seed, one per layout, so the layouts are compared on equal
// seeds. From seed 1, runs 0 and 1 use seed 1, and runs 2 and 3 use seed 2; run 3 gets the folder
// 003-odd-seed2. An odd number of runs gives the even layout one more.
std::vector<Run> PlanRuns(const AppOptions& o) {
  const uint64_t firstSeed = o.seed.value_or(1);
  std::vector<Run> runs(static_cast<size_t>(o.balanceRuns));
  for (int i = 0; i < o.balanceRuns; ++i) {
    Run& r = runs[static_cast<size_t>(i)];
    r.index = i;
    r.layout = i % 2;
    r.seed = firstSeed + static_cast<uint64_t>(i / 2);
    r.dir = o.balanceOut / "runs" / fmt::format("{:03}-{}-seed{}", i, LayoutName(r.layout), r.seed);
  }
  return runs;
}

// The carriage return redraws the bar in place, and the flush is needed because no newline
// follows. 3 of 8 gives 3 * 40 / 8 = 15 hashes and 25 dots; a total of 0 shows a full bar.
void Progress(std::ostream& err, int done, int total) {
  const int width = 40;
  const int filled = total ? done * width / total : width;
  err << '\r' << '[' << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(width - filled), '.')
      << "] " << done << '/' << total << std::flush;
}

// Every run, at most `jobs` at once; each run's own report is read back as it ends.
void RunAll(const fs::path& exe, const AppOptions& o, int jobs, std::vector<Run>& runs, std::ostream& err) {
  size_t next = 0;
  int running = 0, done = 0;
  const int total = static_cast<int>(runs.size());
  // Maps a running child's pid to its index in runs, since children end in any order.
  std::map<pid_t, size_t> live;
  Progress(err, 0, total);
  while (done < total) {
    while (running < jobs && next < runs.size()) {
      Run& r = runs[next];
      r.pid = Spawn(exe, o, r);
      // A run that cannot start counts as done straight away, otherwise the outer loop would wait
      // for it for ever. Its report stays null, which MakeReport turns into a warning.
      if (r.pid < 0) {
        r.status = 127;
        ++done;
      } else {
        live[r.pid] = next;
        ++running;
      }
      ++next;
    }
    // Nothing is left to wait for, as when the last starts all failed; going back to the loop
    // condition avoids a waitpid with no children.
    if (running == 0) continue;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = live.find(pid);
    // waitpid(-1) takes whichever child ends first, so a pid that is not one of these runs is
    // passed over without touching the counts.
    if (it == live.end()) continue;
    Run& r = runs[it->second];
    // The entry goes before another child is started, because the system may give a collected pid
    // to a new process.
    live.erase(it);
    --running;
    ++done;
    // Follows the shell's convention: a child killed by signal 9 is recorded as 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(r.dir / "report.json");
    // With exceptions turned off, a broken or cut-off file gives a discarded value instead of a
    // throw. That is not an object, so it is treated like a missing report.
    if (in) r.report = json::parse(in, nullptr, false);
    Progress(err, done, total);
  }
  err << '\n';
}

// ---- the report ----------------------------------------------------------------------------------

json MinutesOf(std::vector<double> m) {
  // No level ended gives nulls rather than zeros, so that a missing median cannot be taken for a
  // very quick one. PrintSummary shows it as a dash.
  if (m.empty()) return {{"levelEnded", 0}, {"medianMinutes", nullptr}, {"fastestMinutes", nullptr}, {"slowestMinutes", nullptr}};
  std::sort(m.begin(), m.end());
  // With an even count the median is the upper of the two middle values: 2, 3, 5, 9 gives m[2] =
  // 5.
  return {
      {"levelEnded", m.size()}, {"medianMinutes", m[m.size() / 2]}, {"fastestMinutes", m.front()}, {"slowestMinutes", m.back()}};
}

// An empty whole gives 0 instead of a division by zero, which matters when no boxes were loaded.
double Share(int64_t part, int64_t whole) { return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0; }

// The runs that started on one layout: how long their levels took (the first, and each level in
// turn), what their hazards cost (boxes lost by cause, as shares of the boxes loaded) and how many
// bought a tank boost. Warns when no run ended its first level, or its median is over the limit.
json SummarizeLayout(const AppOptions& o, const std::vector<Run>& runs, int layout, std::vector<std::string>& warnings) {
  // minutes[k] collects the time of level k + 1 from each run that ended it, so later levels may
  // have fewer entries. minutes[0] is read below, so balanceLevels must be at least 1.
  std::vector<std::vector<double>> minutes(static_cast<size_t>(o.balanceLevels));
  int total = 0, allEnded = 0, tankRuns = 0;
  int64_t loaded = 0, sharks = 0, waves = 0, dry = 0;
  for (const Run& r : runs) {
    if (r.layout != layout) continue;
    // Counted before the report is checked: a run with no report counts as one that did not end
    // its level.
    ++total;
    if (!r.report.is_object()) continue;
    const json& levels = r.report["levelMinutes"];
    for (size_t k = 0; k < levels.size() && k < minutes.size(); ++k) minutes[k].push_back(levels[k].get<double>());
    if (static_cast<int>(levels.size()) >= o.balanceLevels) ++allEnded;
    loaded += r.report.value("boxesLoaded", 0);
    const json lost = r.report.value("boxesLost", json::object());
    sharks += lost.value("sharks", 0), waves += lost.value("waves", 0), dry += lost.value("dryTanks", 0);
    // A flag rather than a count, so a run that bought several tanks still adds one to tankRuns.
    bool tank = false;
    for (const json& p : r.report["purchases"]) tank = tank || p["what"] == "tank";
    tankRuns += tank ? 1 : 0;
  }
  // The top-level figures are those of the first level alone, and so are the warnings below; the
  // later levels appear only under "levels".
  json summary = MinutesOf(minutes[0]);
  summary["runs"] = total;
  summary["allLevelsEnded"] = allEnded;
  summary["levels"] = json::array();
  for (size_t k = 0; k < minutes.size(); ++k) {
    json level = MinutesOf(minutes[k]);
    level["level"] = k + 1;
    // The layouts take turns from level to level: a run that starts on odd (1) plays its second
    // level on (1 + 1) % 2 = 0, even.
    level["layout"] = LayoutName((layout + static_cast<int>(k)) % 2);
    summary["levels"].push_back(level);
  }
  summary["boxesLoaded"] = loaded;
  summary["boxesLost"] = {{"sharks", sharks}, {"waves", waves}, {"dryTanks", dry}};
  summary["lostShare"] = {{"sharks", Share(sharks, loaded)},
                          {"waves", Share(waves, loaded)},
                          {"dryTanks", Share(dry, loaded)},
                          {"sharksAndWaves", Share(sharks + waves, loaded)}};
  summary["tankBoostRuns"] = tankRuns;
  summary["tankBoostShare"] = Share(tankRuns, total);

  const char* name = LayoutName(layout);
  const int ended = summary["levelEnded"].get<int>();
  const double limit = RunSeconds(o) / 60;
  // This test has to come first: with no level ended the median is null, and reading it as a
  // double would throw.
  if (ended == 0)
    warnings.push_back(
        fmt::format("the {} layout's level looks unwinnable: no run of {} ended it within {:g} minutes", name, total, limit));
  else if (summary["medianMinutes"].get<double>() > kBalanceTooLongMinutes)
    warnings.push_back(fmt::format("the {} layout's level is too long: the median run took {:.1f} minutes (over {:g})", name,
                                   summary["medianMinutes"].get<double>(), kBalanceTooLongMinutes));
  // Can appear beside the "too long" warning, but not beside "unwinnable", which already covers
  // the case of no run ending.
  if (ended > 0 && ended < total)
    warnings.push_back(fmt::format("the {} layout's level was not ended by {} of {} runs within {:g} minutes", name,
                                   total - ended, total, limit));
  return summary;
}

json MakeReport(const AppOptions& o, const std::vector<Run>& runs) {
  json report = {
      {"policy", o.policy}, {"levelsPerRun", o.balanceLevels}, {"secondsPerRun", RunSeconds(o)}, {"runs", json::array()}};
  std::vector<std::string> warnings;
  for (const Run& r : runs) {
    json j = {{"run", r.index}, {"layout", LayoutName(r.layout)}, {"seed", r.seed}, {"exit", r.status}};
    if (r.report.is_object()) {
      for (const char* k : {"levelMinutes", "deliveries", "coinsEarned", "coinsSpent", "losses", "boxesLoaded", "boxesLost",
                            "purchases", "coinsOverTime", "startBalance", "endBalance", "storedBalance"})
        j[k] = r.report[k];
    } else {
      warnings.push_back(fmt::format("run {} ({} layout, seed {}) wrote no report (exit {}); see {}", r.index,
                                     LayoutName(r.layout), r.seed, r.status, (r.dir / "run.log").string()));
    }
    report["runs"].push_back(j);
  }
  json summary = json::object();
  // A layout that no run started on is left out of the summary; a batch of one run has only
  // "even".
  for (int layout : {0, 1})
    if (std::any_of(runs.begin(), runs.end(), [&](const Run& r) { return r.layout == layout; }))
      summary[LayoutName(layout)] = SummarizeLayout(o, runs, layout, warnings);
  report["summary"] = summary;
  report["warnings"] = warnings;
  return report;
}

void PrintSummary(const json& report, const fs::path& file, std::ostream& out) {
  for (const json& w : report["warnings"]) out << "harbor-run: balance: " << w.get<std::string>() << '\n';
  // Formats the median with the fastest and slowest in brackets, as in 3.50 (2.10-6.00).
  auto minutes = [](const json& m) {
    return m["medianMinutes"].is_null() ? std::string("-")
                                        : fmt::format("{:.2f} ({:.2f}-{:.2f})", m["medianMinutes"].get<double>(),
                                                      m["fastestMinutes"].get<double>(), m["slowestMinutes"].get<double>());
  };
  for (auto& [name, s] : report["summary"].items()) {
    out << fmt::format("harbor-run: balance: {} layout: {} of {} runs ended the level, median {} minutes\n", name,
                       s["levelEnded"].get<int>(), s["runs"].get<int>(), minutes(s));
    for (const json& l : s["levels"])
      if (s["levels"].size() > 1)
        out << fmt::format("harbor-run: balance:   level {} ({}): {} ended, median {} minutes\n", l["level"].get<int>(),
                           l["layout"].get<std::string>(), l["levelEnded"].get<int>(), minutes(l));
    const json& share = s["lostShare"];
    out << fmt::format(
        "harbor-run: balance:   {} boxes loaded, lost {:.1f}% to sharks, {:.1f}% to waves, {:.1f}% to dry tanks; "
        "a tank boost in {} of {} runs\n",
        s["boxesLoaded"].get<int64_t>(), 100 * share["sharks"].get<double>(), 100 * share["waves"].get<double>(),
        100 * share["dryTanks"].get<double>(), s["tankBoostRuns"].get<int>(), s["runs"].get<int>());
  }
  out << fmt::format("harbor-run: balance: report {}, plots coins.png and minutes.png\n", file.string());
}

// ---- the plots -----------------------------------------------------------------------------------

const engine::Color kEven{0.20f, 0.45f, 0.85f, 1}, kOdd{0.95f, 0.55f, 0.15f, 1}, kAxis{0.2f, 0.2f, 0.2f, 1},
    kGrid{0.88f, 0.88f, 0.88f, 1};

// Bresenham's line in whole numbers, both ends included. dy is kept negative, and e carries the
// error that decides which axis steps; both tests use the e2 taken before either changes e. From
// (0,0) to (3,1) it sets (0,0), (1,0), (2,1), (3,1).
void Line(engine::Image& img, int x0, int y0, int x1, int y1, engine::Color c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int e = dx + dy;
  for (;;) {
    img.SetPixel(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * e;
    if (e2 >= dy) e += dy, x0 += sx;
    if (e2 <= dx) e += dx, y0 += sy;
  }
}

// x1 and y1 are left out, so a bar of no height draws nothing.
void Rect(engine::Image& img, int x0, int y0, int x1, int y1, engine::Color c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) img.SetPixel(x, y, c);
}

bool WritePng(const fs::path& file, const engine::Image& img) {
  const std::vector<uint8_t> png = img.EncodePNG();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return !png.empty() && static_cast<bool>(out);
}

// Axes with a grid line every `xStep` and `yStep` units; returns the plot's pixel mapping.
struct Frame {
  int left = 50, bottom = 40, width = 700, height = 360;
  double xMax = 1, yMax = 1;
  // Scales a value to the plot's width and adds the margin: with xMax 12, x = 3 lands on 50 + 175
  // = 225. xMax must not be 0.
  int X(double x) const { return left + static_cast<int>(std::lround(x / xMax * width)); }
  int Y(double y) const { return bottom + static_cast<int>(std::lround(y / yMax * height)); }
};

engine::Image Axes(const Frame& f, double xStep, double yStep) {
  engine::Image img(f.left + f.width + 20, f.bottom + f.height + 20, engine::Color(1, 1, 1, 1));
  // The small allowance keeps the last grid line when repeated adding lands just above xMax. The
  // steps must be positive or these loops do not end. Grid lines are drawn before the axes so that
  // the axes stay on top.
  for (double x = xStep; x <= f.xMax + 1e-9; x += xStep) Line(img, f.X(x), f.bottom, f.X(x), f.bottom + f.height, kGrid);
  for (double y = yStep; y <= f.yMax + 1e-9; y += yStep) Line(img, f.left, f.Y(y), f.left + f.width, f.Y(y), kGrid);
  Line(img, f.left, f.bottom, f.left + f.width, f.bottom, kAxis);
  Line(img, f.left, f.bottom, f.left, f.bottom + f.height, kAxis);
  for (double x = 0; x <= f.xMax + 1e-9; x += xStep) Line(img, f.X(x), f.bottom - 6, f.X(x), f.bottom, kAxis);
  for (double y = 0; y <= f.yMax + 1e-9; y += yStep) Line(img, f.left - 6, f.Y(y), f.left, f.Y(y), kAxis);
  return img;
}

// Rounds max / lines up to 1, 2, 5 or 10 times a power of ten, so about `lines` grid lines at most
// are drawn. A max of 525 over 8 lines is 65.6, which passes 50 and becomes 100. max must be above
// 0 for the logarithm.
double NiceStep(double max, int lines) {
  const double raw = max / lines;
  const double p = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

// The balance over time of every run: even layout blue, odd layout orange; a grid line a minute.
void PlotCoins(const std::vector<Run>& runs, const fs::path& file) {
  Frame f;
  // Starting values that keep the scales above zero when there are no samples or all balances are
  // 0.
  double tMax = 60, cMax = 100;
  for (const Run& r : runs)
    if (r.report.is_object())
      for (const json& p : r.report["coinsOverTime"])
        tMax = std::max(tMax, p[0].get<double>()), cMax = std::max(cMax, p[1].get<double>());
  // Rounded up to a whole minute so the last grid line falls on the right edge: 130 s becomes 180.
  f.xMax = std::ceil(tMax / 60) * 60;
  f.yMax = cMax * 1.05;
  engine::Image img = Axes(f, 60, NiceStep(f.yMax, 8));
  for (const Run& r : runs) {
    if (!r.report.is_object()) continue;
    const json& pts = r.report["coinsOverTime"];
    // Each segment joins a sample to the one before it, so a run with fewer than two samples draws
    // nothing.
    for (size_t i = 1; i < pts.size(); ++i)
      Line(img, f.X(pts[i - 1][0].get<double>()), f.Y(pts[i - 1][1].get<double>()), f.X(pts[i][0].get<double>()),
           f.Y(pts[i][1].get<double>()), r.layout ? kOdd : kEven);
  }
  WritePng(file, img);
}

// Minutes per level, every level of every run by the layout it was played on: quarter-minute bars,
// the two layouts stacked, a grid line a minute.
void PlotMinutes(const std::vector<Run>& runs, const fs::path& file) {
  std::map<int, std::vector<double>> minutes;  // by the layout played
  for (const Run& r : runs)
    if (r.report.is_object()) {
      int layout = r.layout;
      // The layout flips after each level, so a run started on odd files its three levels under
      // odd, even, odd.
      for (const json& m : r.report["levelMinutes"]) minutes[layout].push_back(m.get<double>()), layout = 1 - layout;
    }
  Frame f;
  double mMax = 1;
  for (auto& [layout, m] : minutes)
    for (double v : m) mMax = std::max(mMax, v);
  const double bin = 0.25;  // minutes a bar covers
  // One spare minute is added past the longest level, rounded up: 3.4 minutes gives (4 + 1) / 0.25
  // = 20 bars.
  const int bins = static_cast<int>(std::ceil((std::ceil(mMax) + 1) / bin));
  std::vector<int> even(static_cast<size_t>(bins)), odd(static_cast<size_t>(bins));
  // Dividing and truncating finds the bar: 3.4 / 0.25 = 13.6 goes to bar 13, which covers 3.25 to
  // 3.5. Indexing the map also creates an empty list for a layout nobody played.
  for (double v : minutes[0]) ++even[std::min(static_cast<size_t>(v / bin), even.size() - 1)];
  for (double v : minutes[1]) ++odd[std::min(static_cast<size_t>(v / bin), odd.size() - 1)];
  int top = 1;
  // The scale must fit the two layouts' bars stacked, so it is their sum per bar that counts, not
  // the taller one.
  for (int b = 0; b < bins; ++b) top = std::max(top, even[static_cast<size_t>(b)] + odd[static_cast<size_t>(b)]);
  f.xMax = bins * bin;
  f.yMax = top + 1;
  engine::Image img = Axes(f, 1, NiceStep(f.yMax, 8));
  for (int b = 0; b < bins; ++b) {
    const int e = even[static_cast<size_t>(b)], d = odd[static_cast<size_t>(b)];
    // Two pixels are trimmed from each side to leave a gap between neighbours, and the bar starts
    // one pixel up to keep the axis visible. The odd bar then starts where this one ends.
    Rect(img, f.X(b * bin) + 2, f.Y(0) + 1, f.X((b + 1) * bin) - 2, f.Y(e), kEven);
    Rect(img, f.X(b * bin) + 2, f.Y(e), f.X((b + 1) * bin) - 2, f.Y(e + d), kOdd);
  }
  WritePng(file, img);
}

}  // namespace

// Returns 2 if the output folder cannot be made and 0 otherwise, even when runs failed; those show
// up as warnings in the report.
int RunBalance(const AppOptions& o, const char* argv0, std::ostream& out, std::ostream& err) {
  const fs::path exe = ExecutableDir(argv0) / "harbor-run";
  std::error_code ec;
  fs::create_directories(o.balanceOut / "runs", ec);
  if (ec) {
    err << fmt::format("harbor-run: cannot make the report folder {}: {}\n", o.balanceOut.string(), ec.message());
    return 2;
  }
  // hardware_concurrency may return 0 when the count is unknown, and with no jobs RunAll would
  // never start a run.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // An explicit job count wins; otherwise one child per core up to six, so 2 cores give 2 and 16
  // give 6.
  const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::min(6u, cores));
  std::vector<Run> runs = PlanRuns(o);
  out << fmt::format("harbor-run: balance: {} runs of {} level(s) ({} policy, at most {:g} s each), {} at once, into {}\n",
                     runs.size(), o.balanceLevels, o.policy, RunSeconds(o), jobs, o.balanceOut.string());
  RunAll(exe, o, jobs, runs, err);
  const json report = MakeReport(o, runs);
  std::ofstream(o.balanceOut / "report.json") << report.dump(1) << '\n';
  PlotCoins(runs, o.balanceOut / "coins.png");
  PlotMinutes(runs, o.balanceOut / "minutes.png");
  PrintSummary(report, o.balanceOut / "report.json", out);
  return 0;
}

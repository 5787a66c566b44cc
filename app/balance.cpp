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

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Run {  // NOLINT(bugprone-exception-escape): its implicit members throw only where the json's do, on lost memory
  int index = 0;
  int layout = 0;  // 0 even, 1 odd: the stored level the run starts from
  uint64_t seed = 1;
  fs::path dir;
  pid_t pid = -1;
  int status = -1;
  json report;
};

// ---- the runs ------------------------------------------------------------------------------------

pid_t Spawn(const fs::path& exe, const AppOptions& o, const Run& r) {
  fs::create_directories(r.dir);
  std::ofstream(r.dir / "start.json") << json{{"prefs", {{"CurrentLevel", r.layout}}}}.dump() << '\n';
  std::vector<std::string> args = {exe.string(),
                                   "--headless",
                                   "--autoplay",
                                   "--autoplay-levels",
                                   "1",
                                   "--policy",
                                   o.policy,
                                   "--seed",
                                   std::to_string(r.seed),
                                   "--seconds",
                                   fmt::format("{:g}", o.seconds.value_or(kBalanceRunSeconds)),
                                   "--content",
                                   o.contentDir.string(),
                                   "--data-dir",
                                   (r.dir / "data").string(),
                                   "--scenario",
                                   (r.dir / "start.json").string(),
                                   "--autoplay-report",
                                   (r.dir / "report.json").string()};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string log = (r.dir / "run.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Progress(std::ostream& err, int done, int total) {
  const int width = 40;
  const int filled = total ? done * width / total : width;
  err << '\r' << '[' << std::string(static_cast<size_t>(filled), '#') << std::string(static_cast<size_t>(width - filled), '.') << "] "
      << done << '/' << total << std::flush;
}

// ---- the plots -----------------------------------------------------------------------------------

const engine::Color kEven{0.20f, 0.45f, 0.85f, 1}, kOdd{0.95f, 0.55f, 0.15f, 1}, kAxis{0.2f, 0.2f, 0.2f, 1}, kGrid{0.88f, 0.88f, 0.88f, 1};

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
  int X(double x) const { return left + static_cast<int>(std::lround(x / xMax * width)); }
  int Y(double y) const { return bottom + static_cast<int>(std::lround(y / yMax * height)); }
};

engine::Image Axes(const Frame& f, double xStep, double yStep) {
  engine::Image img(f.left + f.width + 20, f.bottom + f.height + 20, engine::Color(1, 1, 1, 1));
  for (double x = xStep; x <= f.xMax + 1e-9; x += xStep) Line(img, f.X(x), f.bottom, f.X(x), f.bottom + f.height, kGrid);
  for (double y = yStep; y <= f.yMax + 1e-9; y += yStep) Line(img, f.left, f.Y(y), f.left + f.width, f.Y(y), kGrid);
  Line(img, f.left, f.bottom, f.left + f.width, f.bottom, kAxis);
  Line(img, f.left, f.bottom, f.left, f.bottom + f.height, kAxis);
  for (double x = 0; x <= f.xMax + 1e-9; x += xStep) Line(img, f.X(x), f.bottom - 6, f.X(x), f.bottom, kAxis);
  for (double y = 0; y <= f.yMax + 1e-9; y += yStep) Line(img, f.left - 6, f.Y(y), f.left, f.Y(y), kAxis);
  return img;
}

double NiceStep(double max, int lines) {
  const double raw = max / lines;
  const double p = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

}  // namespace

int RunBalance(const AppOptions& o, const char* argv0, std::ostream& out, std::ostream& err) {
  const fs::path exe = ExecutableDir(argv0) / "harbor-run";
  std::error_code ec;
  fs::create_directories(o.balanceOut / "runs", ec);
  if (ec) {
    err << fmt::format("harbor-run: cannot make the report folder {}: {}\n", o.balanceOut.string(), ec.message());
    return 2;
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::min(6u, cores));
  const uint64_t firstSeed = o.seed.value_or(1);

  std::vector<Run> runs(static_cast<size_t>(o.balanceRuns));
  for (int i = 0; i < o.balanceRuns; ++i) {
    Run& r = runs[static_cast<size_t>(i)];
    r.index = i;
    r.layout = i % 2;
    r.seed = firstSeed + static_cast<uint64_t>(i / 2);
    r.dir = o.balanceOut / "runs" / fmt::format("{:03}-{}-seed{}", i, r.layout ? "odd" : "even", r.seed);
  }
  out << fmt::format("harbor-run: balance: {} runs ({} policy, at most {:g} s each), {} at once, into {}\n", runs.size(), o.policy,
                     o.seconds.value_or(kBalanceRunSeconds), jobs, o.balanceOut.string());
  size_t next = 0;
  int running = 0, done = 0;
  std::map<pid_t, size_t> live;
  Progress(err, 0, o.balanceRuns);
  while (done < o.balanceRuns) {
    while (running < jobs && next < runs.size()) {
      Run& r = runs[next];
      r.pid = Spawn(exe, o, r);
      if (r.pid < 0) {
        r.status = 127;
        ++done;
      } else {
        live[r.pid] = next;
        ++running;
      }
      ++next;
    }
    if (running == 0) continue;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = live.find(pid);
    if (it == live.end()) continue;
    Run& r = runs[it->second];
    live.erase(it);
    --running;
    ++done;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(r.dir / "report.json");
    if (in) r.report = json::parse(in, nullptr, false);
    Progress(err, done, o.balanceRuns);
  }
  err << '\n';

  // ---- the report --------------------------------------------------------------------------------
  json report = {{"policy", o.policy}, {"secondsPerRun", o.seconds.value_or(kBalanceRunSeconds)}, {"runs", json::array()}};
  std::vector<std::string> warnings;
  std::map<int, std::vector<double>> minutes;  // by layout
  std::map<int, int> ended, total;
  for (const Run& r : runs) {
    json j = {{"run", r.index}, {"layout", r.layout ? "odd" : "even"}, {"seed", r.seed}, {"exit", r.status}};
    ++total[r.layout];
    if (r.report.is_object()) {
      for (const char* k : {"levelMinutes", "deliveries", "coinsEarned", "coinsSpent", "losses", "purchases", "coinsOverTime", "startBalance",
                            "endBalance", "storedBalance"})
        j[k] = r.report[k];
      for (const json& m : r.report["levelMinutes"]) minutes[r.layout].push_back(m.get<double>());
      if (!r.report["levelMinutes"].empty()) ++ended[r.layout];
    } else {
      warnings.push_back(fmt::format("run {} ({} layout, seed {}) wrote no report (exit {}); see {}", r.index, r.layout ? "odd" : "even", r.seed,
                                     r.status, (r.dir / "run.log").string()));
    }
    report["runs"].push_back(j);
  }
  json summary = json::object();
  for (int layout : {0, 1}) {
    if (!total[layout]) continue;
    std::vector<double>& m = minutes[layout];
    std::sort(m.begin(), m.end());
    const char* name = layout ? "odd" : "even";
    const double median = m.empty() ? NAN : m[m.size() / 2];
    summary[name] = {{"runs", total[layout]}, {"levelEnded", ended[layout]}, {"medianMinutes", m.empty() ? json(nullptr) : json(median)},
                     {"fastestMinutes", m.empty() ? json(nullptr) : json(m.front())},
                     {"slowestMinutes", m.empty() ? json(nullptr) : json(m.back())}};
    const double limit = o.seconds.value_or(kBalanceRunSeconds) / 60;
    if (ended[layout] == 0)
      warnings.push_back(fmt::format("the {} layout's level looks unwinnable: no run of {} ended it within {:g} minutes", name, total[layout], limit));
    else if (median > kBalanceTooLongMinutes)
      warnings.push_back(fmt::format("the {} layout's level is too long: the median run took {:.1f} minutes (over {:g})", name, median,
                                     kBalanceTooLongMinutes));
    if (ended[layout] > 0 && ended[layout] < total[layout])
      warnings.push_back(fmt::format("the {} layout's level was not ended by {} of {} runs within {:g} minutes", name, total[layout] - ended[layout],
                                     total[layout], limit));
  }
  report["summary"] = summary;
  report["warnings"] = warnings;
  std::ofstream(o.balanceOut / "report.json") << report.dump(1) << '\n';

  // ---- the plots ---------------------------------------------------------------------------------
  {
    Frame f;
    double tMax = 60, cMax = 100;
    for (const Run& r : runs)
      if (r.report.is_object())
        for (const json& p : r.report["coinsOverTime"]) tMax = std::max(tMax, p[0].get<double>()), cMax = std::max(cMax, p[1].get<double>());
    f.xMax = std::ceil(tMax / 60) * 60;
    f.yMax = cMax * 1.05;
    engine::Image img = Axes(f, 60, NiceStep(f.yMax, 8));
    for (const Run& r : runs) {
      if (!r.report.is_object()) continue;
      const json& pts = r.report["coinsOverTime"];
      for (size_t i = 1; i < pts.size(); ++i)
        Line(img, f.X(pts[i - 1][0].get<double>()), f.Y(pts[i - 1][1].get<double>()), f.X(pts[i][0].get<double>()), f.Y(pts[i][1].get<double>()),
             r.layout ? kOdd : kEven);
    }
    WritePng(o.balanceOut / "coins.png", img);
  }
  {
    Frame f;
    double mMax = 1;
    for (auto& [layout, m] : minutes)
      for (double v : m) mMax = std::max(mMax, v);
    const double bin = 0.25;  // minutes a bar covers
    const int bins = static_cast<int>(std::ceil((std::ceil(mMax) + 1) / bin));
    std::vector<int> even(static_cast<size_t>(bins)), odd(static_cast<size_t>(bins));
    for (double v : minutes[0]) ++even[std::min(static_cast<size_t>(v / bin), even.size() - 1)];
    for (double v : minutes[1]) ++odd[std::min(static_cast<size_t>(v / bin), odd.size() - 1)];
    int top = 1;
    for (int b = 0; b < bins; ++b) top = std::max(top, even[static_cast<size_t>(b)] + odd[static_cast<size_t>(b)]);
    f.xMax = bins * bin;
    f.yMax = top + 1;
    engine::Image img = Axes(f, 1, NiceStep(f.yMax, 8));
    for (int b = 0; b < bins; ++b) {
      const int e = even[static_cast<size_t>(b)], d = odd[static_cast<size_t>(b)];
      Rect(img, f.X(b * bin) + 2, f.Y(0) + 1, f.X((b + 1) * bin) - 2, f.Y(e), kEven);
      Rect(img, f.X(b * bin) + 2, f.Y(e), f.X((b + 1) * bin) - 2, f.Y(e + d), kOdd);
    }
    WritePng(o.balanceOut / "minutes.png", img);
  }
  for (const std::string& w : warnings) out << "harbor-run: balance: " << w << '\n';
  for (auto& [name, s] : summary.items())
    out << fmt::format("harbor-run: balance: {} layout: {} of {} runs ended the level, median {} minutes\n", name, s["levelEnded"].get<int>(),
                       s["runs"].get<int>(), s["medianMinutes"].is_null() ? "-" : fmt::format("{:.2f}", s["medianMinutes"].get<double>()));
  out << fmt::format("harbor-run: balance: report {}, plots coins.png and minutes.png\n", (o.balanceOut / "report.json").string());
  return 0;
}

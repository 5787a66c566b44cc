// Headless start of the sandbox up to the end of its first frame, in process: option parsing, the
// stored-settings store, the scene list, the scene with its template copies, one frame. Each
// iteration is a whole start, as a player's launch or a test's spawn of the executable does it.
#include "app/app_options.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path ScratchDir() {
  std::string tmpl = (fs::temp_directory_path() / "harbor-app-bench-XXXXXX").string();
  return mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
}

// One start to the end of frame 1; false when the start failed.
bool StartToFirstFrame(const fs::path& dataDir) {
  const std::string data = dataDir.string();
  const char* argv[] = {"harbor-run", "--headless", "--scene", "Sandbox", "--seconds", "1", "--data-dir", data.c_str()};
  std::ostringstream out, err;
  ParsedOptions parsed = ParseAppOptions(8, argv, fs::path(), out, err);
  if (parsed.exitNow) return false;
  RunPlan plan;
  if (MakeRunPlan(parsed.options, plan, err) != 0) return false;
  HeadlessRunner runner(std::move(plan));
  if (runner.Start(err) != 0) return false;
  runner.Frame();
  return runner.FramesRun() == 1;
}

// A start with the store already on disk (every launch after the first).
void BM_HeadlessSandboxStartToFirstFrame(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = ScratchDir();
  if (dir.empty() || !StartToFirstFrame(dir)) {
    state.SkipWithError("the sandbox does not start");
    return;
  }
  for (auto _ : state) {
    if (!StartToFirstFrame(dir)) {
      state.SkipWithError("the sandbox does not start");
      break;
    }
  }
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessSandboxStartToFirstFrame)->Unit(benchmark::kMillisecond);

// The very first launch: the data folder and the store are created.
void BM_HeadlessSandboxFirstLaunchToFirstFrame(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path root = ScratchDir();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = root / std::to_string(n++);
    state.ResumeTiming();
    if (!StartToFirstFrame(dir)) {
      state.SkipWithError("the sandbox does not start");
      break;
    }
  }
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  fs::remove_all(root);
}
BENCHMARK(BM_HeadlessSandboxFirstLaunchToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

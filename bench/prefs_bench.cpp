// Cost of one stored-settings write (each one a committed transaction) and one read, against a
// real file on disk. The write runs with both sync modes: Normal is what the game uses, Full is the
// price of also surviving power loss.
#include "engine/prefs/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store in a fresh folder of its own, removed afterwards.
struct ScratchStore {
  explicit ScratchStore(engine::PrefsSync sync) {
    std::string tmpl = (fs::temp_directory_path() / "harbor-prefs-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
    opened = !dir.empty() && store.Open(dir, sync);
  }
  ~ScratchStore() {
    store.Close();
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  fs::path dir;
  engine::PrefsStore store;
  bool opened = false;
};

void BM_PrefsSetInt(benchmark::State& state) {
  auto sync = state.range(0) ? engine::PrefsSync::Full : engine::PrefsSync::Normal;
  ScratchStore s(sync);
  if (!s.opened) return state.SkipWithError("could not open a store in the temp folder");
  int32_t coins = 0;
  for (auto _ : state) {
    if (!s.store.SetInt("CoinsCount", ++coins)) return state.SkipWithError("write failed");
  }
  state.SetLabel(sync == engine::PrefsSync::Full ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_PrefsSetInt)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
  ScratchStore s(engine::PrefsSync::Normal);
  if (!s.opened) return state.SkipWithError("could not open a store in the temp folder");
  // A store the size of a real save: the game's handful of keys plus some.
  for (int i = 0; i < 32; ++i) s.store.SetInt("Key_" + std::to_string(i), i);
  s.store.SetInt("CoinsCount", 500);
  for (auto _ : state) benchmark::DoNotOptimize(s.store.GetInt("CoinsCount", 0));
}
BENCHMARK(BM_PrefsGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

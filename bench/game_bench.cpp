// The Game scene headless, in process: a start to the end of its first frame (the navigation mesh
// read from the content's shipped bake, or baked where none matches), and one simulated frame while the ship sails circles under
// the stick with every game component running and no hazards (shark cells and the waves manager are switched off).
#include "app/app_options.h"
#include "app/headless_runner.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/nav_world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/joystick.h"
#include "game/cargo/cargo_container.h"
#include "game/ship/fuel.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path ScratchDir() {
  std::string tmpl = (fs::temp_directory_path() / "harbor-game-bench-XXXXXX").string();
  return mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
}

std::unique_ptr<HeadlessRunner> StartGame(const fs::path& dataDir, double seconds) {
  const std::string data = dataDir.string();
  const std::string secs = std::to_string(seconds);
  const char* argv[] = {"harbor-run", "--headless", "--seconds", secs.c_str(), "--data-dir", data.c_str()};
  std::ostringstream out, err;
  ParsedOptions parsed = ParseAppOptions(6, argv, fs::path(), out, err);
  if (parsed.exitNow) return nullptr;
  RunPlan plan;
  if (MakeRunPlan(parsed.options, plan, err) != 0) return nullptr;
  auto runner = std::make_unique<HeadlessRunner>(std::move(plan));
  if (runner->Start(err) != 0) return nullptr;
  return runner;
}

// Every launch after the first: the store is on disk.
void BM_HeadlessGameStartToFirstFrame(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = ScratchDir();
  for (auto _ : state) {
    auto runner = StartGame(dir, 1);
    if (!runner) {
      state.SkipWithError("the Game scene does not start");
      break;
    }
    runner->Frame();
    const engine::NavWorld* nav = engine::Scene::Active().FindSystem<engine::NavWorld>();
    if (!nav || nav->BakeCount() < 1) {
      state.SkipWithError("the first frame did not bake the sea's navigation mesh");
      break;
    }
  }
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessGameStartToFirstFrame)->Unit(benchmark::kMillisecond);

// Hazards off: what the frame budget is about is the game's own components and the sailing ship.
void SwitchOffHazards() {
  engine::Scene& scene = engine::Scene::Active();
  for (engine::GameObject* cell : scene.FindPaths("**/SharkCell")) cell->SetActive(false);
  if (const engine::TypeInfo* waves = engine::Types::Find("WavesManager"))
    scene.ForEachObject([&](engine::GameObject& g) {
      for (auto& c : g.Components())
        if (c->Type() == waves) c->SetEnabled(false);
    });
}

void BM_HeadlessGameFrameShipSailing(benchmark::State& state) {
  engine::Log::SetConsoleEnabled(false);
  fs::path dir = ScratchDir();
  auto runner = StartGame(dir, 1e6);
  if (!runner) {
    state.SkipWithError("the Game scene does not start");
    return;
  }
  for (int i = 0; i < 30; ++i) runner->Frame();  // past the first frames: the layout and the bake
  SwitchOffHazards();
  engine::Scene& scene = engine::Scene::Active();
  Fuel* fuel = scene.FindFirst<Fuel>();
  std::vector<engine::Joystick*> sticks = scene.FindAll<engine::Joystick>();
  if (!fuel || sticks.empty()) {
    state.SkipWithError("no ship or no stick in the Game scene");
    return;
  }
  // Open water south of the middle, clear of every port's trigger.
  fuel->transform().SetPosition(engine::Vec3(10, 0.5f, -50));
  engine::Vec3 last = fuel->transform().Position();
  double sailed = 0;
  int64_t frame = 0;
  for (auto _ : state) {
    // A full turn every 12 s: circles of about 17 units' radius.
    const float a = static_cast<float>(frame) * (6.2831853f / 720.f);
    for (engine::Joystick* s : sticks) s->SetDirection(engine::Vec2(std::cos(a), std::sin(a)));
    if (frame % 600 == 0) fuel->RestoreFuel();  // the ship keeps sailing, never stranded
    runner->Frame();
    ++frame;
    const engine::Vec3 now = fuel->transform().Position();
    sailed += glm::distance(now, last);
    last = now;
  }
  // A check that the ship really sailed: units per simulated second, about 9 under a pushed stick.
  state.counters["speed"] = sailed / (static_cast<double>(frame) / 60.0);
  state.counters["boxes_aboard"] = static_cast<double>(scene.FindFirst<CargoContainer>()->Cargoes.size());
  runner.reset();
  engine::Scene::Active().Clear();
  engine::Prefs::Close();
  fs::remove_all(dir);
}
BENCHMARK(BM_HeadlessGameFrameShipSailing)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

// Costs of the reactive timers and the routines: one frame of the player loop (an empty scene apart
// from the owners) with 10,000 of them live. The target is 10,000 live timers advanced in at most
// 200 us a frame; the variants show the cases a level actually has: many waiting timers of which a few
// fire and are started again, every one of them ticking in the same frame, per-frame streams with their
// operators, and routines stepping once a frame.
#include "engine/core/component.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/rx/observable.h"
#include "engine/rx/routine.h"
#include "engine/tween/tween.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

constexpr int kCount = 10000;
constexpr float kDt = 1.f / 60;

// A scene of its own with a clean clock, and every run and routine gone afterwards.
class BenchWorld {
 public:
  BenchWorld() : before_(&Scene::Active()) {
    rx::Reset();
    Time::Reset();
    PlayerLoop::Reset();
    Scene::SetActive(&scene_);
  }
  ~BenchWorld() {
    rx::Reset();
    Tween::Reset();
    scene_.Clear();
    Scene::SetActive(before_);
  }
  Scene& scene() { return scene_; }

 private:
  Scene scene_;
  Scene* before_;
};

class Owner : public Component {};

// A timer that starts its successor when it fires, so that the number of live timers stays at kCount.
struct Relay {
  uint32_t seed;
  int64_t fired = 0;
  void Start() {
    seed = seed * 1664525u + 1013904223u;
    double delay = 0.1 + (seed >> 8) % 9900 / 1000.0;  // 0.1 to 10 s
    rx::Timer(delay).Subscribe([this] {
      ++fired;
      Start();
    });
  }
};

void BM_Rx10kLiveTimersFrame(benchmark::State& state) {
  BenchWorld world;
  std::vector<Relay> relays(kCount);
  for (int i = 0; i < kCount; ++i) {
    relays[i].seed = static_cast<uint32_t>(i) * 2654435761u + 1;
    relays[i].Start();
  }
  for (int i = 0; i < 600; ++i) PlayerLoop::Frame(kDt);  // a spread of due times, as in play
  int64_t firedBefore = 0;
  for (auto& r : relays) firedBefore += r.fired;
  for (auto _ : state) PlayerLoop::Frame(kDt);
  int64_t fired = -firedBefore;
  for (auto& r : relays) fired += r.fired;
  if (rx::LiveSubscriptions() != kCount) state.SkipWithError("the number of live timers drifted");
  state.counters["fired/frame"] = benchmark::Counter(static_cast<double>(fired) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Rx10kLiveTimersFrame)->Unit(benchmark::kMicrosecond);

// The worst case: every one of the 10,000 is due in every frame (intervals of one frame).
void BM_Rx10kIntervalsTickingFrame(benchmark::State& state) {
  BenchWorld world;
  int64_t ticks = 0;
  for (int i = 0; i < kCount; ++i) rx::Interval(kDt * 0.5).Subscribe([&ticks] { ++ticks; });
  PlayerLoop::Frame(kDt);
  ticks = 0;
  for (auto _ : state) PlayerLoop::Frame(kDt);
  if (ticks != static_cast<int64_t>(state.iterations()) * kCount) state.SkipWithError("not every interval ticked every frame");
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Rx10kIntervalsTickingFrame)->Unit(benchmark::kMicrosecond);

// Per-frame streams as the game writes them: bound to an object, with a take-while test and a filter.
void BM_Rx10kEveryFrameWithOperatorsFrame(benchmark::State& state) {
  BenchWorld world;
  std::vector<GameObject*> objects;
  for (int i = 0; i < kCount / 10; ++i) objects.push_back(&world.scene().CreateGameObject("Shark"));
  int64_t passed = 0;
  bool run = true;
  for (int i = 0; i < kCount; ++i) {
    rx::EveryFrame()
        .TakeUntilDisable(objects[static_cast<size_t>(i) % objects.size()])
        .TakeWhile([&run] { return run; })
        .Where([i](int64_t frame) { return (frame + i) % 2 == 0; })
        .Subscribe([&passed] { ++passed; });
  }
  for (auto _ : state) PlayerLoop::Frame(kDt);
  if (rx::LiveSubscriptions() != kCount) state.SkipWithError("streams ended early");
  benchmark::DoNotOptimize(passed);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Rx10kEveryFrameWithOperatorsFrame)->Unit(benchmark::kMicrosecond);

Routine StepEveryFrame(int64_t* steps) {
  for (;;) {
    ++*steps;
    co_await NextFrame{};
  }
}

void BM_Routines10kSteppingFrame(benchmark::State& state) {
  BenchWorld world;
  std::vector<Owner*> owners;
  for (int i = 0; i < kCount / 10; ++i) owners.push_back(&world.scene().CreateGameObject("Ship").AddComponent<Owner>());
  int64_t steps = 0;
  for (int i = 0; i < kCount; ++i) (void)StartRoutine(owners[static_cast<size_t>(i) % owners.size()], StepEveryFrame(&steps));
  PlayerLoop::Frame(kDt);
  steps = 0;
  for (auto _ : state) PlayerLoop::Frame(kDt);
  if (steps != static_cast<int64_t>(state.iterations()) * kCount) state.SkipWithError("not every routine stepped every frame");
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Routines10kSteppingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

/*
 * Runs a frame as a fixed order of scene hooks and registered stage work. Frame adds dt to an
 * accumulator, spends it in fixed physics steps, then runs the later stages once each. The stage
 * last begun is kept in `reached`, which StageStillAhead compares against; it is -1 before the
 * first stage and Count between frames.
 */
#include "engine/core/player_loop.h"

#include "engine/core/scene.h"
#include "engine/core/time.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

struct Entry {
  int id;
  PlayerLoop::Fn fn;
};

struct LoopState {
  std::array<std::vector<Entry>, static_cast<size_t>(Stage::Count)> stages;
  int nextId = 1;
  float accumulator = 0;
  int reached = static_cast<int>(Stage::Count);  // the stage this frame last began; Count between frames
};

LoopState& L() {
  static LoopState* s = new LoopState();
  return *s;
}

void RunStage(Stage stage) {
  L().reached = static_cast<int>(stage);
  auto& v = L().stages[static_cast<size_t>(stage)];
  // Index walk over a stable snapshot size: work added now runs from the next frame.
  size_t n = v.size();
  for (size_t i = 0; i < n && i < v.size(); ++i) v[i].fn();
}

}  // namespace

int PlayerLoop::Add(Stage stage, Fn fn) {
  int id = L().nextId++;
  L().stages[static_cast<size_t>(stage)].push_back({id, std::move(fn)});
  return id;
}

void PlayerLoop::Remove(int id) {
  for (auto& v : L().stages) v.erase(std::remove_if(v.begin(), v.end(), [id](const Entry& e) { return e.id == id; }), v.end());
}

void PlayerLoop::Frame(float dt) {
  Scene& scene = Scene::Active();
  Time::BeginFrame(dt);
  L().reached = -1;
  RunStage(Stage::Input);

  LoopState& s = L();
  s.accumulator += dt;
  int steps = 0;
  // A small epsilon keeps 50 fps frames from dropping a step to rounding.
  while (s.accumulator + 1e-6f >= Time::kFixedDeltaTime && steps < kMaxStepsPerFrame) {
    // With 0.02 s steps, a dt of 0.05 on an empty accumulator runs two and leaves 0.01 for the
    // next frame.
    s.accumulator -= Time::kFixedDeltaTime;
    ++steps;
    Time::SetInPhysicsStep(true);
    scene.RunPhysicsStep();
    RunStage(Stage::Simulate);
    Time::SetInPhysicsStep(false);
  }
  // At the limit the backlog is cut to one step: 1 s of dt runs 8 steps, and the 0.84 s left
  // becomes 0.02.
  if (steps == kMaxStepsPerFrame) s.accumulator = std::min(s.accumulator, Time::kFixedDeltaTime);
  // A step let through by the epsilon can leave a tiny negative rest.
  if (s.accumulator < 0) s.accumulator = 0;

  scene.RunFirstFrames();
  scene.RunFrame();
  RunStage(Stage::Routines);
  RunStage(Stage::Tweens);
  // The active scene is asked for again, since stage work may have installed another one.
  Scene::Active().RunAfterFrame();
  RunStage(Stage::AfterFrame);
  RunStage(Stage::Render);
  Scene::Active().FlushDestroys();
  RunStage(Stage::EndOfFrame);
  Time::EndFrame();
  s.reached = static_cast<int>(Stage::Count);
}

bool PlayerLoop::StageStillAhead(Stage stage) { return L().reached < static_cast<int>(stage); }

float PlayerLoop::Accumulator() { return L().accumulator; }

void PlayerLoop::Reset() { L().accumulator = 0; }

}  // namespace engine

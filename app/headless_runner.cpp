#include "app/headless_runner.h"

#include "engine/core/application.h"
#include "engine/core/player_loop.h"
#include "engine/input/input.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <ostream>

HeadlessRunner::HeadlessRunner(RunPlan plan) : session_(std::move(plan)) {
  const RunPlan& p = session_.Plan();
  // Frames whose start lies before the end time; the slack keeps 0.5 s at 60 fps at 30 frames.
  target_ = static_cast<int64_t>(std::ceil(p.seconds * p.fps - 1e-6));
  if (target_ < 0) target_ = 0;
}

HeadlessRunner::~HeadlessRunner() {
  if (inputStage_) engine::PlayerLoop::Remove(inputStage_);
}

int HeadlessRunner::Start(std::ostream& err) {
  int status = session_.Start(err);
  if (status != 0) return status;
  // Scenario input goes in before the input state turns over, so that a step's tap reads as down in
  // the very frame it is due in.
  inputStage_ = engine::PlayerLoop::Add(engine::Stage::Input, [this] {
    session_.ApplyDue(static_cast<double>(frames_) / session_.Plan().fps, frames_);
    engine::Input::BeginFrame();
  });
  return 0;
}

bool HeadlessRunner::Done() const { return frames_ >= target_ || session_.Failed() || engine::Application::QuitRequested(); }

void HeadlessRunner::Frame() {
  engine::PlayerLoop::Frame(1.f / session_.Plan().fps);
  ++frames_;
}

int HeadlessRunner::Finish(std::ostream& out, std::ostream& err) {
  if (inputStage_) engine::PlayerLoop::Remove(inputStage_);
  inputStage_ = 0;
  int status = engine::Application::QuitRequested() ? engine::Application::QuitStatus() : 0;
  return session_.Finish(status, static_cast<double>(frames_) / session_.Plan().fps, frames_, out, err);
}

int RunHeadless(RunPlan plan, std::ostream& out, std::ostream& err) {
  HeadlessRunner runner(std::move(plan));
  if (int status = runner.Start(err); status != 0) return status;
  const auto began = std::chrono::steady_clock::now();
  while (!runner.Done()) runner.Frame();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  int status = runner.Finish(out, err);
  // How far ahead of real time the simulation runs: what lets the balance report play many levels.
  if (runner.Session().Pilot()) {
    const double game = static_cast<double>(runner.FramesRun()) / runner.Session().Plan().fps;
    out << fmt::format("harbor-run: autopilot: {:g} s of game time in {:.3f} s, {:.0f}x real time\n", game, wall,
                       wall > 0 ? game / wall : 0.0);
  }
  runner.Session().Shutdown();
  return status;
}

// harbor-run: the game. See `harbor-run --help`; exit status 0 when all went well, 1 when the content
// has problems, 2 for a usage or scenario error.
#include "app/app_options.h"
#include "app/balance.h"
#include "app/check_content.h"
#include "app/headless_runner.h"
#include "app/heap_tuning.h"
#include "app/run_session.h"
#include "app/window_runner.h"
#include "engine/core/application.h"
#include "engine/core/time.h"

#include <iostream>

namespace {

int RunWindow(RunPlan plan) {
  RunSession session(std::move(plan));
  if (int status = session.Start(std::cerr); status != 0) return status;
  const RunPlan& p = session.Plan();
  WindowOptions window;
  window.fps = p.fpsGiven ? p.fps : 0;
  window.seconds = static_cast<float>(p.seconds);
  window.screenshot = p.options.screenshot.string();
  window.width = p.options.width;
  window.height = p.options.height;
  // A scenario's steps are timed in game time: give it the same fixed frames as a headless run, shown
  // at that rate in real time (so a person can watch it) unless --fast asks for them as they come.
  if (p.scenario || p.replay || p.options.autoplay) {
    window.fixedDeltaTime = 1.f / p.fps;
    window.fps = p.fps;
    window.uncapped = p.options.fast;
  }
  WindowStats stats;
  int status = RunWindowed(
      window,
      [&session] {
        // Before the input state turns over: Now() is the time at the start of the coming frame.
        if (!session.ApplyDue(engine::Time::Now(), engine::Time::FrameCount())) engine::Application::Quit(2);
      },
      &stats);
  status = session.Finish(status, engine::Time::Now(), engine::Time::FrameCount(), std::cout, std::cerr, stats.Fps());
  session.Shutdown();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  KeepTheHeapCompact(argv);  // before any thread starts
  ParsedOptions parsed = ParseAppOptions(argc, argv, ExecutableDir(argv[0]), std::cout, std::cerr);
  if (parsed.exitNow) return parsed.exitStatus;
  ScratchDataDir scratch(parsed.options);
  const AppOptions& options = parsed.options;

  if (options.checkContent) {
    engine::Application::SetContentDir(options.contentDir);
    engine::Application::SetDataDir(options.dataDir);
    return RunCheckContent(std::cout, std::cerr);
  }

  if (options.balanceRuns > 0) return RunBalance(options, argv[0], std::cout, std::cerr);

  RunPlan plan;
  if (int status = MakeRunPlan(options, plan, std::cerr); status != 0) return status;
  if (options.headless) return RunHeadless(std::move(plan), std::cout, std::cerr);
  return RunWindow(std::move(plan));
}

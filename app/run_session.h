// One run of the game, windowed or headless: the settings that the command line and the scenario
// decide together, the start-up (folders, stored settings, seed, scene list, first scene), the
// scenario steps and the dump.
#pragma once

#include "app/app_options.h"
#include "app/autopilot.h"
#include "app/input_event.h"
#include "app/replay.h"
#include "app/dump.h"
#include "app/scenario.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

// The effective settings of a run. The command line wins over the scenario.
struct RunPlan {
  AppOptions options;
  std::optional<Scenario> scenario;
  uint64_t seed = 1;
  bool seedGiven = false;  // by --seed or the scenario (a windowed run otherwise takes a random one)
  float fps = 60;          // headless frame rate; the window's cap when fpsGiven
  bool fpsGiven = false;
  double seconds = 0;  // s of game time; 0 with secondsGiven false = no end (window) / default (headless)
  bool secondsGiven = false;
  std::optional<ReplayFile> replay;  // --replay: its seed, fps, frames, prefs and inputs
};

// An autopilot run without --seconds ends after this much game time at the latest (s).
inline constexpr double kDefaultAutoplaySeconds = 3600;

inline constexpr double kDefaultHeadlessSeconds = 5;  // s, when neither --seconds nor "until" says

// Reads the scenario (when one is given) and settles the plan. Returns 0, or 2 with the scenario's
// error printed to `err`.
int MakeRunPlan(const AppOptions& options, RunPlan& plan, std::ostream& err);

class RunSession {
 public:
  explicit RunSession(RunPlan plan);
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Folders, store (opened before anything reads it), scenario prefs, seed, scene list, the scene.
  // Returns 0; 1 on content problems (each printed as "file:line: where: what"), 2 on an unknown
  // --scene. Nothing of a broken scene is built.
  int Start(std::ostream& err);

  // Applies the scenario steps due at `now` (s since the start of the run) before a frame; false
  // when a step failed (the error is kept for Finish).
  bool ApplyDue(double now, int64_t frame);
  bool Failed() const { return !stepError_.empty(); }

  // The final snapshot and the dump; a summary line to `out`, problems to `err`. Returns the exit
  // status for a run that reached the end with `status` so far. `measuredFps`: the rate the frames
  // really came at (a window's); without it the summary gives the plan's fixed rate.
  int Finish(int status, double now, int64_t frame, std::ostream& out, std::ostream& err,
             std::optional<double> measuredFps = std::nullopt);
  // The end of the process's game: the scene goes (its components' destroy hooks run and store what
  // they keep) and the store is closed, with every write on disk.
  void Shutdown();

  const RunPlan& Plan() const { return plan_; }
  const std::string& SceneName() const { return sceneName_; }
  DumpRecorder& Recorder() { return recorder_; }
  const Autopilot* Pilot() const { return autopilot_.get(); }

 private:
  RunPlan plan_;
  DumpRecorder recorder_;  // first member to start: the start-up lines belong to the log
  std::unique_ptr<ScenarioPlayer> player_;
  std::unique_ptr<Autopilot> autopilot_;
  InputFeed feed_;
  ReplayFile record_;  // --record: filled as the run goes
  size_t nextReplayEvent_ = 0;
  std::vector<InputEvent> frameEvents_;
  std::string sceneName_;
  std::string stepError_;
};

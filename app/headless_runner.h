// The headless run: no window and no GL. Every frame advances exactly 1/fps seconds through the
// player loop; scenario steps are applied in the input stage of the frame they are due in; the run
// ends after its seconds, or earlier when the game quits or a step fails.
#pragma once

#include "app/run_session.h"

#include <iosfwd>

class HeadlessRunner {
 public:
  explicit HeadlessRunner(RunPlan plan);
  ~HeadlessRunner();
  HeadlessRunner(const HeadlessRunner&) = delete;
  HeadlessRunner& operator=(const HeadlessRunner&) = delete;

  int Start(std::ostream& err);  // see RunSession::Start
  bool Done() const;             // the time is up, the game quit, or a step failed
  void Frame();                  // one frame
  int Finish(std::ostream& out, std::ostream& err);

  int64_t FramesRun() const { return frames_; }
  int64_t FrameTarget() const { return target_; }
  RunSession& Session() { return session_; }

 private:
  RunSession session_;
  int64_t frames_ = 0;
  int64_t target_ = 0;
  int inputStage_ = 0;  // PlayerLoop entry id
};

// Start, frames, finish: the exit status of the whole headless run.
int RunHeadless(RunPlan plan, std::ostream& out, std::ostream& err);

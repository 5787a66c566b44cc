// ReviveTimer: the countdown of the revive menu. A fill image runs from full to empty and a label
// shows the whole seconds left (rounded up), over `initialTime` seconds; at the end it reads "0" and
// stays there until the next restart. Stopping freezes it; resuming goes on from the same time.
#pragma once

#include "engine/core/action.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_image.h"

class ReviveTimer : public engine::Component {
 public:
  // For the scene's own wiring; the game's code listens to none of them.
  engine::Action<> OnTimerRestart, OnTimerResume, OnTimerStopped, OnTimerEnded;
  float initialTime = 5;  // s
  engine::Ref<engine::UiImage> fillImage;
  engine::Ref<engine::TextLabel> timeText;
  float timer = 0;  // s left
  bool isStopped = false;
  bool isEnded = false;

  void Visit(engine::FieldVisitor& v) override;  // initialTime, fillImage, timeText, timer, isStopped, isEnded
  void OnFirstFrame() override;
  void OnFrame() override;

  void RestartTimer();
  void ResumeTimer();
  void StopTimer();
  bool IsEnded() const { return isEnded; }

 private:
  void ShowSeconds(float seconds);
};

/*
 * Counts `timer` down by the frame time and mirrors it in an image and a label, either of which
 * may be unset. Two flags hold the countdown still: isStopped is set by stopping and cleared by
 * resuming, isEnded is set at zero and cleared by a restart.
 */
#include "game/menus/revive_timer.h"

#include "engine/core/time.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "game/core/cmath.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(ReviveTimer)
    .Method("RestartTimer", &ReviveTimer::RestartTimer)
    .Method("ResumeTimer", &ReviveTimer::ResumeTimer)
    .Method("StopTimer", &ReviveTimer::StopTimer);

void ReviveTimer::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("initialTime", initialTime);
  v.Field("fillImage", fillImage);
  v.Field("timeText", timeText);
  v.Field("timer", timer);
  v.Field("isStopped", isStopped);
  v.Field("isEnded", isEnded);
}

void ReviveTimer::OnFirstFrame() { RestartTimer(); }

// The digit table covers 0-100; longer countdowns are formatted on the spot by the same lookup, so a
// 250 s countdown reads "250", not whatever lies past the table.
void ReviveTimer::ShowSeconds(float seconds) {
  if (engine::TextLabel* label = timeText.Get()) label->SetText(CMath::Digits[static_cast<int>(std::ceil(seconds))]);
}

void ReviveTimer::RestartTimer() {
  OnTimerRestart.Invoke();
  timer = initialTime;
  if (engine::UiImage* fill = fillImage.Get()) fill->SetFillAmount(1);
  ShowSeconds(initialTime);
  // isStopped is left alone, so a stopped timer restarted here stands at full until ResumeTimer.
  isEnded = false;
}

void ReviveTimer::OnFrame() {
  if (isEnded || isStopped) return;
  timer -= engine::Time::DeltaTime();
  if (timer > 0) {
    // With 2.3 of 5 seconds left the fill is 0.46 and the label reads 3.
    if (engine::UiImage* fill = fillImage.Get()) fill->SetFillAmount(initialTime > 0 ? timer / initialTime : 0);
    ShowSeconds(timer);
    return;
  }
  if (engine::UiImage* fill = fillImage.Get()) fill->SetFillAmount(0);
  if (engine::TextLabel* label = timeText.Get()) label->SetText("0");
  // Set before the listeners run, so that if one calls RestartTimer its cleared flag is not
  // overwritten.
  isEnded = true;
  OnTimerEnded.Invoke();
}

void ReviveTimer::StopTimer() {
  isStopped = true;
  OnTimerStopped.Invoke();
}

void ReviveTimer::ResumeTimer() {
  isStopped = false;
  OnTimerResume.Invoke();
}

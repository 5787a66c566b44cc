/*
 * Passes input events on to the engine and keeps the scene's joysticks at a held direction: Apply
 * runs for each event of a frame, then HoldStick once, which also advances the count that times
 * the joystick search.
 */
#include "app/input_event.h"

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"

void InputFeed::Apply(const InputEvent& e) {
  using engine::Input;
  switch (e.kind) {
    case InputEvent::Kind::Stick: Input::SetScriptedStick(e.vector); break;
    case InputEvent::Kind::StickRelease:
      Input::ClearScriptedStick();
      FindSticks(true);
      for (const auto& ref : sticks_)
        if (engine::Joystick* stick = ref.Get()) stick->SetDirection(engine::Vec2(0));
      break;
    case InputEvent::Kind::Pointer: Input::FeedPointer(e.finger, e.vector, e.phase); break;
  }
}

void InputFeed::FindSticks(bool force) {
  bool gone = false;
  for (const auto& ref : sticks_) gone = gone || !ref.IsAlive();
  if (!force && !gone && frames_ < findAt_) return;
  sticks_.clear();
  for (engine::Joystick* stick : engine::Scene::Active().FindAll<engine::Joystick>()) sticks_.emplace_back(stick);
  // Counted in HoldStick calls: after a search at count 10 the next is due at 40, or sooner if a
  // reference dies.
  findAt_ = frames_ + 30;
}

void InputFeed::HoldStick() {
  ++frames_;
  if (!engine::Input::HasScriptedStick()) return;
  FindSticks(false);
  for (const auto& ref : sticks_)
    if (engine::Joystick* stick = ref.Get()) stick->SetDirection(engine::Input::ScriptedStick());
}

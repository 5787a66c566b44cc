#include "app/input_event.h"

#include "engine/core/scene.h"
#include "engine/ui/joystick.h"

void InputFeed::Apply(const InputEvent& e) {
  using engine::Input;
  switch (e.kind) {
    case InputEvent::Kind::Stick: Input::SetScriptedStick(e.vector); break;
    case InputEvent::Kind::StickRelease:
      Input::ClearScriptedStick();
      for (engine::Joystick* stick : engine::Scene::Active().FindAll<engine::Joystick>()) stick->SetDirection(engine::Vec2(0));
      break;
    case InputEvent::Kind::Pointer: Input::FeedPointer(e.finger, e.vector, e.phase); break;
  }
}

void InputFeed::HoldStick() {
  if (!engine::Input::HasScriptedStick()) return;
  for (engine::Joystick* stick : engine::Scene::Active().FindAll<engine::Joystick>()) stick->SetDirection(engine::Input::ScriptedStick());
}

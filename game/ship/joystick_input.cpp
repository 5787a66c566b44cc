#include "game/ship/joystick_input.h"

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/core/type_registry.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "game/ship/camera_controller.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(JoystickInput);

void JoystickInput::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("joystick", joystick);
}

void JoystickInput::OnCreate() {
  Singleton<JoystickInput>::OnCreate();
  if (!joystick) joystick = engine::Scene::Active().FindFirst<engine::Joystick>();
}

engine::Vec2 JoystickInput::KeyDirection() {
  using engine::Input;
  engine::Vec2 d(0);
  if (Input::KeyHeld("Left") || Input::KeyHeld("A")) d.x -= 1;
  if (Input::KeyHeld("Right") || Input::KeyHeld("D")) d.x += 1;
  if (Input::KeyHeld("Down") || Input::KeyHeld("S")) d.y -= 1;
  if (Input::KeyHeld("Up") || Input::KeyHeld("W")) d.y += 1;
  return d == engine::Vec2(0) ? d : glm::normalize(d);
}

bool JoystickInput::StickInHand() const {
  const engine::Joystick* stick = joystick.Get();
  return (stick && stick->Held()) || engine::Input::HasScriptedStick();
}

engine::Vec2 JoystickInput::Direction() const {
  if (keysSteer_ && !StickInHand()) return keyDirection_;
  const engine::Joystick* stick = joystick.Get();
  return stick ? stick->Direction() : engine::Vec2(0);
}

void JoystickInput::ShowStick(bool show) {
  engine::Joystick* stick = joystick.Get();
  engine::RectTransform* ring = stick ? stick->Background() : nullptr;
  // Only a ring of its own can go: a stick that is its own background keeps its touch area.
  if (!ring || &ring->gameObject() == &stick->gameObject()) return;
  if (ring->gameObject().ActiveSelf() != show) ring->gameObject().SetActive(show);
}

void JoystickInput::OnFrame() {
  // In port the stick steers nothing: its ring goes, so the leave-port button is the way on.
  ShowStick(!(CameraController::InstanceIsNotNull() && CameraController::Instance()->portEnter));
  const engine::Vec2 wanted = StickInHand() ? engine::Vec2(0) : KeyDirection();
  engine::Joystick* stick = joystick.Get();
  if (wanted == engine::Vec2(0)) {
    if (keysSteer_ && stick && !StickInHand()) stick->SetDirection(engine::Vec2(0));  // keys let go: centre it
    keysSteer_ = false;
    keyDirection_ = engine::Vec2(0);
    return;
  }
  if (!keysSteer_ || keyDirection_ == engine::Vec2(0)) {
    keyDirection_ = wanted;  // a fresh press points where the keys say at once
  } else {
    // Swing towards the keys' heading along the shorter way, at most the turn rate this frame.
    const float from = std::atan2(keyDirection_.y, keyDirection_.x);
    float delta = std::atan2(wanted.y, wanted.x) - from;
    while (delta > glm::pi<float>()) delta -= 2 * glm::pi<float>();
    while (delta < -glm::pi<float>()) delta += 2 * glm::pi<float>();
    const float step = glm::radians(kKeyTurnDegreesPerSecond) * engine::Time::DeltaTime();
    const float turned = from + std::clamp(delta, -step, step);
    keyDirection_ = engine::Vec2(std::cos(turned), std::sin(turned));
  }
  keysSteer_ = true;
  if (stick) stick->SetDirection(keyDirection_);
}

void JoystickInput::OnDeactivate() {
  keysSteer_ = false;
  keyDirection_ = engine::Vec2(0);
}

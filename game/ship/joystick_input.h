// JoystickInput: the scene's one source of the steering direction. It reads the on-screen joystick
// and, on the desktop, the arrow keys and WASD. Keys steer only while no finger or mouse holds the
// stick (a held stick always wins, so the two never fight), and they turn the direction smoothly
// towards the keys' heading, as a thumb would move the stick, drawing the stick's handle to match.
// While the camera is in port mode (steering is off there) the stick's ring is put away.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/singleton.h"

namespace engine {
class Joystick;
}

class JoystickInput : public Singleton<JoystickInput> {
 public:
  static constexpr float kKeyTurnDegreesPerSecond = 540;  // how fast the keys swing the direction

  void Visit(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnFrame() override;
  void OnDeactivate() override;

  engine::Joystick* Joystick() const { return joystick.Get(); }
  // The steering direction: the stick's, or the keys' while they steer; length at most 1.
  engine::Vec2 Direction() const;

  // The unit direction the held keys ask for (x right, y up the screen); zero when none or when
  // opposite keys cancel.
  static engine::Vec2 KeyDirection();

 private:
  bool StickInHand() const;
  void ShowStick(bool show);

  engine::Ref<engine::Joystick> joystick;  // the on-screen stick; the scene's first when not set
  engine::Vec2 keyDirection_{0};           // the keys' smoothed direction while they steer
  bool keysSteer_ = false;
};

// Input events as a player gives them: the stick's direction (or letting go of it) and pointer
// events at screen points. The autopilot produces them, a recording keeps them with their frame, and
// a replay feeds the same ones back in the same frames; all three go through InputFeed, so a replay
// reaches the game exactly as the live run did.
#pragma once

#include "engine/core/math.h"
#include "engine/input/input.h"

#include "engine/core/object.h"

#include <cstdint>
#include <vector>

namespace engine {
class Joystick;
}

struct InputEvent {
  enum class Kind { Stick, StickRelease, Pointer };
  int64_t frame = 0;  // frames complete when it is applied (the input stage of frame `frame`)
  Kind kind = Kind::Stick;
  engine::Vec2 vector{0};  // stick: direction; pointer: pixels from the bottom-left corner
  engine::TouchPhase phase = engine::TouchPhase::Began;
  int finger = 0;
};

class InputFeed {
 public:
  // Feeds one event into this frame's input.
  void Apply(const InputEvent& e);
  // After the frame's events: every on-screen joystick holds a held direction, also one that
  // appeared since (a reloaded scene).
  void HoldStick();

 private:
  // The scene's joysticks, found again when one of them is gone (a reload) or every half second.
  std::vector<engine::Ref<engine::Joystick>> sticks_;
  int64_t findAt_ = 0;
  int64_t frames_ = 0;
  void FindSticks(bool force);
};

// ShipMotionSmoothing: draws the ship's model between its last two physics poses. The body moves in
// 50 steps a second while the screen shows 60 (or 120) frames, so the hull would stall one frame in
// six and the follow camera with it; placing the model holder at the pose the body had
// `accumulator / step` of the way between its last two steps makes it glide at the frame rate. It
// draws the model at most one step (20 ms) behind the body; collisions and triggers still use the body.
//
// Whenever something other than the physics step has moved the ship (the docking agent, the settling,
// a wave), the model simply sits at its place under the ship until the next two steps; a rocking only
// turns it, so the model glides on and shows the roll as it is.
// The follow camera aims at SmoothedPosition, so that ship and sea glide together.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class ShipMotionSmoothing : public engine::Component {
 public:
  engine::Ref<engine::Transform> visual;  // the model holder, a child of the ship

  void Visit(engine::FieldVisitor& v) override;
  void OnFirstFrame() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnAfterFrame() override;

  // Where the ship is drawn this frame: between its last two steps while the steps move it, else
  // where it is. The follow camera aims at this, so that ship and sea glide together.
  engine::Vec3 SmoothedPosition() const;

 private:
  bool StepDriven() const;  // nothing but the physics steps has moved the ship since the last one
  float Blend() const;      // how far this frame lies between the last two steps (0-1)

  void AfterStep();  // after each physics step's simulation

  engine::Vec3 restPosition_{0};  // the holder's local pose as the template places it
  engine::Quat restRotation_{1, 0, 0, 0};
  engine::Vec3 previousPosition_{0}, currentPosition_{0};
  engine::Quat previousRotation_{1, 0, 0, 0}, currentRotation_{1, 0, 0, 0};
  mutable int steps_ = 0;  // steps recorded since the last reset (two are needed)
  int stageWork_ = -1;     // the player-loop entry of AfterStep
  bool rested_ = false;    // the rest pose has been taken
};

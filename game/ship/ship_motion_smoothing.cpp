/*
 * Records the ship's pose after each physics step and, after each frame, places the visual holder
 * between the last two. AfterStep fills the pair of poses, StepDriven decides whether they may be
 * used, and Blend says how far to go. OnAfterFrame and SmoothedPosition share these, so the drawn
 * model and the camera's target agree. OnFirstFrame must take the rest pose before the holder is
 * first moved.
 */
#include "game/ship/ship_motion_smoothing.h"

#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(ShipMotionSmoothing);

void ShipMotionSmoothing::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("visual", visual);
}

void ShipMotionSmoothing::OnFirstFrame() {
  if (engine::Transform* holder = visual.Get()) {
    restPosition_ = holder->LocalPosition();
    restRotation_ = holder->LocalRotation();
    rested_ = true;
  }
}

void ShipMotionSmoothing::OnActivate() {
  steps_ = 0;
  if (stageWork_ < 0) stageWork_ = engine::PlayerLoop::Add(engine::Stage::Simulate, [this] { AfterStep(); });
}

void ShipMotionSmoothing::OnDeactivate() {
  // The registered lambda captures this, so the entry must not outlive the component.
  if (stageWork_ >= 0) engine::PlayerLoop::Remove(stageWork_);
  stageWork_ = -1;
}

void ShipMotionSmoothing::AfterStep() {
  const engine::Transform& ship = transform();
  previousPosition_ = currentPosition_;
  previousRotation_ = currentRotation_;
  currentPosition_ = ship.Position();
  currentRotation_ = ship.Rotation();
  steps_ = std::min(steps_ + 1, 2);
}

// Compares exactly, so even a tiny outside move resets the count, although this is a const query.
// Two steps must follow before blending resumes; after one, the previous pose would still date
// from before the move.
bool ShipMotionSmoothing::StepDriven() const {
  const bool moved = transform().Position() != currentPosition_;
  if (moved) steps_ = 0;  // moved between steps by something else: start over from where it is now
  return steps_ == 2 && !moved;
}

float ShipMotionSmoothing::Blend() const {
  // With 20 ms steps, 5 ms in the accumulator give 0.25.
  return std::clamp(engine::PlayerLoop::Accumulator() / engine::Time::FixedDeltaTime(), 0.f, 1.f);
}

engine::Vec3 ShipMotionSmoothing::SmoothedPosition() const {
  if (!IsActiveAndEnabled() || !StepDriven()) return transform().Position();
  return glm::mix(previousPosition_, currentPosition_, Blend());
}

void ShipMotionSmoothing::OnAfterFrame() {
  engine::Transform* holder = visual.Get();
  if (!holder || !rested_) return;
  if (!StepDriven()) {
    holder->SetLocalPosition(restPosition_);
    holder->SetLocalRotation(restRotation_);
    return;
  }
  const float t = Blend();
  const engine::Vec3 position = glm::mix(previousPosition_, currentPosition_, t);
  // A rocking turns the hull between steps: that turn shows as it is, while the position still glides.
  const engine::Quat now = transform().Rotation();
  const engine::Quat rotation = now == currentRotation_ ? glm::slerp(previousRotation_, currentRotation_, t) : now;
  // Applies the rest offset and rotation on top of the blended ship pose, as parenting would.
  holder->SetPositionAndRotation(position + rotation * restPosition_, rotation * restRotation_);
}

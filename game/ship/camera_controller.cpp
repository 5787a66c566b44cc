/*
 * Steers the camera in one of two ways, chosen by portEnter. While it is clear, OnAfterFrame eases
 * the position towards FollowGoal and adds the jolt, leaving rotation alone. While it is set, the
 * follow stands still and the tweens started by SetPort move the camera. A docking stores the
 * port's pose as target before SetPort reads it. SetPort(false) does not touch target, so the
 * follow resumes towards whatever SetTarget stored last.
 */
#include "game/ship/camera_controller.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/cargo/port.h"
#include "game/levels/level_controller.h"
#include "game/ship/ship_motion_smoothing.h"

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(CameraController).Method("SetPortOff", &CameraController::SetPortOff);

void CameraController::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("target", target);
  v.Field("offset", offset);
  v.Field("maxOffsetWhileMoving", maxOffsetWhileMoving);
  v.Field("speed", speed);
  v.Field("offsetOn", offsetOn);
  v.Field("offsetOff", offsetOff);
  v.Field("currentOffsetWhileMoving", currentOffsetWhileMoving);
  v.Field("lookAhead", lookAhead);
  v.Field("portEnter", portEnter);
}

void CameraController::OnActivate() { Listen(true); }

// The camera hears the layout's start (its ship) and the ports, both below it in the game's layers.
void CameraController::Listen(bool on) {
  if (on == listening_) return;
  const engine::Callback<engine::Transform*> placed{this, &CameraController::SetTarget};
  const engine::Callback<Port&, engine::GameObject&, PortVisit> visit{this, &CameraController::OnPortVisit};
  if (on) {
    LevelController::shipPlaced.Add(placed);
    Port::ShipVisit.Add(visit);
  } else {
    LevelController::shipPlaced.Remove(placed);
    Port::ShipVisit.Remove(visit);
  }
  listening_ = on;
}

void CameraController::OnPortVisit(Port& port, engine::GameObject&, PortVisit what) {
  if (what != PortVisit::Docking) return;
  SetTarget(port.CameraPoint.Get());
  SetPort(true);
}

void CameraController::OnDeactivate() {
  Listen(false);
  // A camera switched off mid-flight must not be dragged on by tweens it no longer owns.
  move_.Kill();
  turn_.Kill();
}

void CameraController::SetTarget(engine::Transform* newTarget) { target = newTarget; }

void CameraController::SetPort(bool port) {
  portEnter = port;
  move_.Kill();
  turn_.Kill();
  if (port) {
    engine::Transform* pose = target.Get();
    // portEnter is already set here, so without a pose the camera holds still instead of
    // following.
    if (!pose) return;
    move_ = engine::Tween::Move(transform(), pose->Position(), kPortFlightSeconds);
    turn_ = engine::Tween::Rotate(transform(), pose->EulerAngles(), kPortFlightSeconds);
    return;
  }
  // Turns only: a move tween here would write the position that OnAfterFrame is easing again.
  turn_ = engine::Tween::Rotate(transform(), kSailingEuler, kPortFlightSeconds).OnComplete([this] { ActiveFuel.Invoke(); });
}

void CameraController::ChangeMovingOffset(float input) {
  const float dt = engine::Time::DeltaTime();
  // Both rates are per second: for a delta of 0.02 s the defaults add 0.2 while held and take off
  // 0.4 when centred.
  currentOffsetWhileMoving += input != 0 ? dt * offsetOn : -dt * offsetOff;
  currentOffsetWhileMoving = std::clamp(currentOffsetWhileMoving, 0.f, std::max(0.f, maxOffsetWhileMoving));
}

engine::Vec3 CameraController::FollowGoal() const {
  engine::Transform* t = target.Get();
  if (!t) return transform().Position();
  // A ship is drawn between its physics steps: aim where it is drawn, not where its body stepped.
  const ShipMotionSmoothing* smoothing = t->GetComponent<ShipMotionSmoothing>();
  const engine::Vec3 at = smoothing ? smoothing->SmoothedPosition() : t->Position();
  return at + offset + engine::Vec3(0, 1, 0) * currentOffsetWhileMoving + lead_;
}

void CameraController::Shake(float seconds, float amplitude) {
  // The negated tests turn NaN away too. ShakeOffset divides by shakeSeconds_, so it must be above
  // zero.
  if (!(seconds > 0) || !(amplitude > 0)) return;
  shakeLeft_ = shakeSeconds_ = seconds;
  shakeAmplitude_ = amplitude;
}

void CameraController::UpdateLead(float dt) {
  engine::Transform* t = target.Get();
  const ShipMotionSmoothing* smoothing = t ? t->GetComponent<ShipMotionSmoothing>() : nullptr;
  const engine::Vec3 at = smoothing ? smoothing->SmoothedPosition() : (t ? t->Position() : engine::Vec3(0));
  if (haveLastAt_ && dt > 0 && lookAhead > 0) {
    engine::Vec3 velocity = (at - lastAt_) / dt;
    velocity.y = 0;
    // A jump this fast leaves the lead as it was; lastAt_ still moves below, so the next frame
    // measures from the new place.
    if (glm::length(velocity) < kTeleport) {
      const engine::Vec3 want(velocity.x * lookAhead * kLeadAcross, 0, velocity.z * lookAhead);
      // The exponential makes the easing independent of frame length: after one second about 80%
      // of a steady gap is closed, however many frames that took.
      lead_ += (want - lead_) * (1 - std::exp(-kLeadEase * dt));
    }
  }
  lastAt_ = at;
  haveLastAt_ = true;
}

// Two sines of unrelated rates in the water's plane, fading out: a jolt, not a wobble.
engine::Vec3 CameraController::ShakeOffset(float dt) {
  if (shakeLeft_ <= 0) return engine::Vec3(0);
  shakeLeft_ = std::max(0.f, shakeLeft_ - dt);
  shakeClock_ += dt;
  const float fade = shakeLeft_ / shakeSeconds_;
  // Squared, so halfway through its time a jolt of 0.7 is down to 0.175; at the end it is exactly
  // zero.
  const float a = shakeAmplitude_ * fade * fade;
  return engine::Vec3(std::sin(shakeClock_ * 71.f) * a, 0, std::cos(shakeClock_ * 53.f) * a * 0.7f);
}

void CameraController::OnAfterFrame() {
  const float dt = engine::Time::DeltaTime();
  if (!target || portEnter) {
    // The tweens own the camera in port: no lead and no jolt to take back later.
    lead_ = shake_ = engine::Vec3(0);
    // The next follow frame then only records a position, so the way between port and ship is not
    // read as speed.
    haveLastAt_ = false;
    shakeLeft_ = 0;
    return;
  }
  UpdateLead(dt);
  // Last frame's jolt comes off first, or the follow would ease from a shaken position and carry
  // the jolt along.
  engine::Vec3 position = transform().Position() - shake_;
  position += (FollowGoal() - position) * std::clamp(speed, 0.f, 1.f);
  shake_ = ShakeOffset(dt);
  transform().SetPosition(position + shake_);
}

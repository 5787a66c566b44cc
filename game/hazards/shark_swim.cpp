/*
 * Runs the whole swim from one phase that grows each frame, so the tail's sway and the fin's roll
 * and bob stay in step. The fin's rest position is stored at creation, and each bob is set from
 * it, so offsets never pile up.
 */
#include "game/hazards/shark_swim.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/hazards/shark.h"

#include <cmath>

ENGINE_REGISTER_COMPONENT(SharkSwim);

void SharkSwim::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("shark", shark);
  v.Field("tail", tail);
  v.Field("fin", fin);
  v.Field("swayAngle", swayAngle);
  v.Field("swayFrequency", swayFrequency);
  v.Field("dashFrequency", dashFrequency);
  v.Field("finRoll", finRoll);
  v.Field("finBob", finBob);
}

void SharkSwim::OnCreate() {
  if (fin) finHome_ = fin->LocalPosition();
}

void SharkSwim::OnFrame() {
  float frequency = shark && shark->Attacking() ? dashFrequency : swayFrequency;
  // Adding to the phase lets the frequency change without a jump. The wrap at four turns is two
  // full periods of the half-speed bob, so no sine skips there.
  phase_ = std::fmod(phase_ + engine::Time::DeltaTime() * frequency * 6.2831853f, 6.2831853f * 4);
  if (tail) tail->SetLocalEulerAngles(engine::Vec3(0, std::sin(phase_) * swayAngle, 0));
  if (fin) {
    // The fin leans against the tail's stroke, a quarter turn behind it.
    fin->SetLocalEulerAngles(engine::Vec3(0, 0, std::sin(phase_ - 1.5708f) * finRoll));
    fin->SetLocalPosition(finHome_ + engine::Vec3(0, std::sin(phase_ * 0.5f) * finBob, 0));
  }
}

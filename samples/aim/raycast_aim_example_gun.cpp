/*
 * Hands the aim input the gun's local position once, then turns the gun's world rotation part of
 * the way to that input's last rotation on each frame.
 */
#include "samples/aim/raycast_aim_example_gun.h"

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "samples/aim/raycast_aim_input.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(RaycastAimExampleGun);

void RaycastAimExampleGun::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("gun", gun);
  v.Field("rotationSpeed", rotationSpeed);
}

void RaycastAimExampleGun::OnFirstFrame() {
  if (gun && RaycastAimInput::Instance()) RaycastAimInput::Instance()->SetGunOffset(gun->LocalPosition());
}

void RaycastAimExampleGun::OnFrame() {
  RaycastAimInput* aim = RaycastAimInput::InstanceIsNotNull() ? RaycastAimInput::Instance() : nullptr;
  if (!gun || !aim) return;
  // At 7 and a frame of 0.02 s the gun covers 0.14 of the remaining turn; the clamp keeps a long
  // frame from swinging it past the aim.
  const float t = std::clamp(engine::Time::DeltaTime() * rotationSpeed, 0.f, 1.f);
  gun->SetRotation(glm::slerp(gun->Rotation(), aim->LastRotation(), t));
}

/*
 * Turns a pointer position into a world point and a rotation towards it. Both pointer handlers go
 * through HandleAim, which stores the result before invoking OnAim, so subscribers and code that
 * polls LastRotation see the same aim.
 */
#include "samples/aim/raycast_aim_input.h"

#include "engine/core/field_visitor.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

ENGINE_REGISTER_COMPONENT(RaycastAimInput);

void RaycastAimInput::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("aimLayerMask", aimLayerMask);
  v.Field("raycastMaxDistance", raycastMaxDistance);
  v.Field("raycastPixelsOffset", raycastPixelsOffset);
  v.Field("gunOffset", gunOffset);
}

void RaycastAimInput::OnFirstFrame() {
  if (!camera) camera = engine::Camera::Main();
}

void RaycastAimInput::OnPointerDown(engine::PointerEventData& e) {
  e.useDragThreshold = false;  // the aim follows the finger from its first pixel
  HandleAim(e.position);
}

void RaycastAimInput::OnDrag(engine::PointerEventData& e) { HandleAim(e.position); }

void RaycastAimInput::HandleAim(engine::Vec2 screen) {
  if (!camera) camera = engine::Camera::Main();
  if (!camera) return;
  // The conversion to Vec2 drops z, so just the x and y of the offset shift the ray.
  const engine::Vec2 at = screen + engine::Vec2(raycastPixelsOffset);
  const engine::Ray ray = camera->ScreenPointToRay(at);
  const engine::Vec3 eye = camera->transform().Position();
  engine::RaycastHit hit;
  // A hit at distance 0 counts as a miss, and the aim falls back to the far end of the ray.
  const bool met = engine::Physics::Raycast(ray, hit, raycastMaxDistance, aimLayerMask) && hit.distance != 0;
  lastHit_ = met ? hit.point : eye + ray.direction * raycastMaxDistance;
  const engine::Vec3 look = lastHit_ - eye - gunOffset;
  // With the point on the gun there is no direction to normalize, so the previous rotation is kept
  // and reported with the new point.
  if (glm::length(look) > 1e-6f) lastRotation_ = engine::LookRotation(glm::normalize(look));
  if (OnAim.HasSubscribers()) OnAim.Invoke(lastRotation_, lastHit_);
}

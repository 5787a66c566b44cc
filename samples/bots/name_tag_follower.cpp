/*
 * Projects the target's position plus the offset through the main camera, then places this
 * object's own rect there in canvas units; without a camera, a target or a RectTransform it leaves
 * the tag alone.
 */
#include "samples/bots/name_tag_follower.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

ENGINE_REGISTER_COMPONENT(NameTagFollower);

void NameTagFollower::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("target", target);
  v.Field("canvas", canvas);
  v.Field("offset", offset);
}

void NameTagFollower::OnAfterFrame() {
  engine::Camera* cam = engine::Camera::Main();
  auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
  if (!cam || !rect || !target) return;
  const engine::Vec3 screen = cam->WorldToScreenPoint(target->Position() + offset);
  // Pixels are divided by this: at a scale of 2, pixel 800 becomes 400 canvas units. An unset
  // canvas or a scale of zero or less counts as 1, so the division never meets a zero.
  const float scale = canvas && canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.f;
  // Behind the camera the projection mirrors the point: park the tag off screen instead.
  if (screen.z <= 0) rect->SetAnchoredPosition({-10000, -10000});
  else rect->SetAnchoredPosition({screen.x / scale, screen.y / scale});
}

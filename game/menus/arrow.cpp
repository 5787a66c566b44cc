/*
 * Works out where an off-screen marker belongs and how it turns. Direction feeds both
 * ScreenPosition and Rotation, and is zero when the target or player is missing. Init leaves the
 * arrow hidden.
 */
#include "game/menus/arrow.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

ENGINE_REGISTER_COMPONENT(Arrow);

void Arrow::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("image", image);
  v.Field("target", target);
  v.Field("player", player);
  v.Field("camera", camera);
}

void Arrow::Init(engine::Transform* newTarget, engine::Transform* newPlayer, engine::Color color) {
  target = newTarget;
  player = newPlayer;
  if (!image) image = GetComponent<engine::UiImage>();
  if (engine::UiImage* i = image.Get()) i->SetColor(color);
  camera = engine::Camera::Main();
  SetActiveArrow(false);
}

engine::Vec3 Arrow::Direction() const {
  engine::Transform* t = target.Get();
  engine::Transform* p = player.Get();
  if (!t || !p) return engine::Vec3(0);
  return t->Position() - p->Position();
}

engine::Vec3 Arrow::ScreenPosition() const {
  engine::Vec3 d = Direction();
  float length = glm::length(d);
  // Shortens long offsets only: a target 100 units away is scaled by 40 / 100 to 40 units, one at
  // 25 stays put. A zero length never reaches the division.
  if (length > kReach) d *= kReach / length;
  engine::Vec3 from = player ? player->Position() : engine::Vec3(0);
  engine::Camera* cam = camera.Get();
  return cam ? cam->WorldToScreenPoint(from + d) : from + d;
}

void Arrow::SetActiveArrow(bool value) {
  if (gameObject().ActiveSelf() != value) gameObject().SetActive(value);
}

void Arrow::Rotation() {
  engine::Vec3 d = Direction();
  if (d != engine::Vec3(0)) {
    // The factor turns radians into degrees: an offset along +x gives 0, one along +z gives 90.
    float degrees = std::atan2(d.z, d.x) * 57.29578f;
    transform().SetRotation(engine::EulerToQuat(engine::Vec3(0, 0, degrees)));
    return;
  }
  // Without a direction the arrow eases back to no rotation. A frame of 0.02 s covers 0.2 of the
  // remaining turn; the clamp stops frames over 0.1 s from overshooting.
  float t = std::clamp(engine::Time::DeltaTime() * 10.f, 0.f, 1.f);
  transform().SetRotation(glm::slerp(transform().Rotation(), engine::Quat(1, 0, 0, 0), t));
}

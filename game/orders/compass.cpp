/*
 * Each frame the arrow's whole rotation is rewritten from the flat direction to the target.
 * SetTarget supplies that target, and the first complete one locks it. The level manager's
 * levelStart event lifts the lock.
 */
#include "game/orders/compass.h"

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "game/levels/level_manager.h"

ENGINE_REGISTER_COMPONENT(Compass);

void Compass::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_arrow", _arrow);
  v.Field("_port", _port);
  v.Field("levelIsComplete", levelIsComplete);
}

void Compass::SetTarget(engine::Transform* newTarget, bool complete) {
  // Tested before the flag is set, so the completing call still stores its own target.
  if (levelIsComplete) return;
  if (complete) levelIsComplete = true;
  _port = newTarget;
}

void Compass::OnFirstFrame() {
  if (LevelManager* manager = LevelManager::Instance()) {
    manager->levelStart.Add({this, &Compass::ClearLevelComplete});
    subscribedTo_ = manager;
  }
}

// The level manager may outlive the compass (both go with the scene, in either order).
void Compass::OnDestroy() {
  if (LevelManager* manager = subscribedTo_.Get()) manager->levelStart.Remove({this, &Compass::ClearLevelComplete});
}

void Compass::OnFrame() {
  engine::Transform* target = _port.Get();
  engine::Transform* arrow = _arrow.Get();
  if (!target || !arrow) return;
  engine::Vec3 to = target->Position() - arrow->Position();
  to.y = 0;  // only the turn about the vertical axis is kept
  // Closer than about 0.0001 units in the plane there is no usable direction, so the arrow keeps
  // its last turn.
  if (glm::dot(to, to) < 1e-8f) return;
  const engine::Vec3 euler = engine::QuatToEuler(engine::LookRotation(to));
  arrow->SetEulerAngles(engine::Vec3(0, euler.y, 0));
}

/*
 * Moves an object gradually towards a drag point. MouseDrag has GetMovedPosition turn PointVector
 * into a local target, then covers part of the distance, so it must be called once per frame for
 * as long as the drag lasts.
 */
#include "samples/taps_and_drags/touch_object.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <algorithm>

ENGINE_REGISTER_COMPONENT(TouchObject);

void TouchObject::Visit(engine::FieldVisitor& v) {
  Component::Visit(v);
  v.Field("_chooseVector", _chooseVector);
  v.Field("_movedVector", _movedVector);
  v.Field("_speedMoved", _speedMoved);
}

engine::Vec3 TouchObject::GetMovedPosition(engine::Vec3 p) const {
  engine::Vec3 t = p;
  switch (_chooseVector) {
    case ChoosenVector::XYZ: t = {p.x, p.y, p.z}; break;
    case ChoosenVector::XZY: t = {p.x, p.z, p.y}; break;
    case ChoosenVector::YXZ: t = {p.y, p.x, p.z}; break;
    case ChoosenVector::YZX: t = {p.y, p.z, p.x}; break;
    case ChoosenVector::ZYX: t = {p.z, p.y, p.x}; break;
    case ChoosenVector::ZXY: t = {p.z, p.x, p.y}; break;
  }
  const engine::Vec3 local = transform().LocalPosition();
  // The mask applies after the reordering, to the target's axes. Point (1, 2, 3) in ZXY order
  // gives (3, 1, 2); with _movedVector (1, 0, 1) and a local y of 5 the target is (3, 5, 2).
  for (int axis = 0; axis < 3; ++axis)
    if (_movedVector[axis] != 1.f) t[axis] = local[axis];
  return t;
}

void TouchObject::MouseDrag() {
  const engine::Vec3 target = GetMovedPosition(PointVector);
  // The upper bound prevents overshoot: speed 10 and a 0.2 s frame give 2, cut to 1, which lands
  // exactly on the target.
  const float k = std::clamp(_speedMoved * engine::Time::DeltaTime(), 0.f, 1.f);
  transform().SetLocalPosition(glm::mix(transform().LocalPosition(), target, k));
}

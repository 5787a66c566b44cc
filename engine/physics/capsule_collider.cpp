/*
 * Passes the capsule's radius, height and axis to Collider unchecked, and builds its triangles
 * from the clamped, scaled copy that comes back.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/physics/shape_triangles.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("direction", direction_);
}

ColliderShape CapsuleCollider::RawShape() const {
  ColliderShape s;
  s.kind = ColliderKind::Capsule;
  s.center = Center();
  s.size = Vec3(radius_, height_, 0);
  s.direction = direction_;
  return s;
}

void CapsuleCollider::AppendLocalTriangles(const ColliderShape& s, const Vec3&, std::vector<Vec3>& v,
                                           std::vector<uint32_t>& i) const {
  // The height can still be below twice the radius here, even 0, because clamping and scaling only
  // stop it at 0.
  shape_triangles::Capsule(s.center, s.size.x, s.size.y, s.direction, v, i);
}

}  // namespace engine

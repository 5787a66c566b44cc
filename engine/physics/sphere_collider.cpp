/*
 * Describes a sphere to the collider base by its centre and radius, and builds its triangles as a
 * capsule with no straight part.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/physics/shape_triangles.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("radius", radius_);
}

ColliderShape SphereCollider::RawShape() const {
  ColliderShape s;
  s.kind = ColliderKind::Sphere;
  s.center = Center();
  // The radius travels in size.x, where AppendLocalTriangles reads it.
  s.size = Vec3(radius_, 0, 0);
  return s;
}

void SphereCollider::AppendLocalTriangles(const ColliderShape& s, const Vec3&, std::vector<Vec3>& v,
                                          std::vector<uint32_t>& i) const {
  // Height 0 clamps the straight half-length to 0, so the two caps meet.
  shape_triangles::Capsule(s.center, s.size.x, 0.f, 1, v, i);
}

}  // namespace engine

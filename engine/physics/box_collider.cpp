/*
 * Supplies the box's part of the shared collider code: the edge lengths go out unchecked through
 * RawShape, and come back to AppendLocalTriangles already clamped and scaled, which is why its
 * scale argument is ignored.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"
#include "engine/physics/shape_triangles.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("size", size_);
}

ColliderShape BoxCollider::RawShape() const {
  ColliderShape s;
  s.kind = ColliderKind::Box;
  s.center = Center();
  s.size = size_;
  return s;
}

void BoxCollider::AppendLocalTriangles(const ColliderShape& s, const Vec3&, std::vector<Vec3>& v,
                                       std::vector<uint32_t>& i) const {
  shape_triangles::Box(s.center, s.size, v, i);
}

}  // namespace engine

/*
 * Hands the cylinder's authored numbers to Collider and builds a 16-sided prism from the clamped,
 * scaled shape it gets back. The vertices are two cap centres followed by top and bottom rim
 * pairs, and the index helpers rely on that order.
 */
#include "engine/physics/cylinder_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(CylinderCollider);

void CylinderCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("direction", direction_);
}

ColliderShape CylinderCollider::RawShape() const {
  ColliderShape s;
  s.kind = ColliderKind::Cylinder;
  s.center = Center();
  s.size = Vec3(radius_, height_, 0);
  s.direction = direction_;
  return s;
}

void CylinderCollider::AppendLocalTriangles(const ColliderShape& s, const Vec3&, std::vector<Vec3>& v,
                                            std::vector<uint32_t>& idx) const {
  constexpr int kSegments = 16;
  const float half = s.size.y * 0.5f, r = s.size.x;
  // Built along y, then turned onto the axis by a proper rotation (keeps the winding).
  auto place = [&](Vec3 p) {
    // The top centre (0, half, 0) becomes (half, 0, 0) here, or (0, 0, half) for direction 2.
    // Swapping two axes without the minus sign would mirror the shape and turn its faces inwards.
    if (s.direction == 0) p = Vec3(p.y, -p.x, p.z);
    else if (s.direction == 2) p = Vec3(p.x, -p.z, p.y);
    return s.center + p;
  };
  // Taken before any vertex is added, so the indices stay right when the list already holds other
  // shapes.
  uint32_t base = static_cast<uint32_t>(v.size());
  v.push_back(place(Vec3(0, half, 0)));
  v.push_back(place(Vec3(0, -half, 0)));
  for (int k = 0; k < kSegments; ++k) {
    float a = 6.2831853f * static_cast<float>(k) / kSegments;
    v.push_back(place(Vec3(r * std::sin(a), half, r * std::cos(a))));
    v.push_back(place(Vec3(r * std::sin(a), -half, r * std::cos(a))));
  }
  // The remainder closes the ring: with `base` 10, top(15) is 42 and top(16) is 12 again, the same
  // as top(0).
  auto top = [&](int k) { return base + 2 + 2 * static_cast<uint32_t>(k % kSegments); };
  auto bottom = [&](int k) { return top(k) + 1; };
  for (int k = 0; k < kSegments; ++k) {
    // Angles grow clockwise seen from above (+x after +z), so these windings face outwards.
    idx.insert(idx.end(), {base, top(k), top(k + 1)});
    idx.insert(idx.end(), {base + 1, bottom(k + 1), bottom(k)});
    idx.insert(idx.end(), {top(k), bottom(k), top(k + 1)});
    idx.insert(idx.end(), {bottom(k), bottom(k + 1), top(k + 1)});
  }
}

}  // namespace engine

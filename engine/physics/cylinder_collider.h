// An upright (or sideways) cylinder with flat ends: `height` is the whole length along the local
// axis `direction` (0 x, 1 y, 2 z), `radius` that of its round section. Posts, buoys and round rocks.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CylinderCollider : public Collider {
 public:
  void Visit(FieldVisitor& v) override;  // Collider's, then radius, height, direction

  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  float Height() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  int Direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis; }
  ColliderKind Kind() const override { return ColliderKind::Cylinder; }

 protected:
  ColliderShape RawShape() const override;
  void AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                            std::vector<uint32_t>& i) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine

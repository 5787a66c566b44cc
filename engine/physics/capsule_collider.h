// A capsule along a local axis: `height` is the whole length, caps included (a height below twice the
// radius makes a sphere), `radius` that of the caps and the cylinder.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  enum Axis { X = 0, Y = 1, Z = 2 };

  void Visit(FieldVisitor& v) override;  // Collider's, then radius, height, direction

  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  float Height() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  int Direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis; }  // 0 x, 1 y (default), 2 z
  ColliderKind Kind() const override { return ColliderKind::Capsule; }

 protected:
  ColliderShape RawShape() const override;
  void AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                            std::vector<uint32_t>& i) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = Y;
};

}  // namespace engine

// A sphere of `radius` (local units, scaled by the largest axis of the transform's scale).
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  void Visit(FieldVisitor& v) override;  // Collider's, then radius

  float Radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  ColliderKind Kind() const override { return ColliderKind::Sphere; }

 protected:
  ColliderShape RawShape() const override;
  void AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                            std::vector<uint32_t>& i) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine

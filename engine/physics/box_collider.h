// A box of `size` edge lengths (local units) around `center`.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  void Visit(FieldVisitor& v) override;  // Collider's, then size

  const Vec3& Size() const { return size_; }
  void SetSize(const Vec3& size) { size_ = size; }
  ColliderKind Kind() const override { return ColliderKind::Box; }

 protected:
  ColliderShape RawShape() const override;
  void AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                            std::vector<uint32_t>& i) const override;

 private:
  Vec3 size_{1};
};

}  // namespace engine

// A static triangle mesh (rocks, quays, terrain): it follows its transform but never joins a
// Rigidbody. Triangles whose indices fall outside the vertex list are dropped with a warning; a mesh
// with no triangle left is not built.
#pragma once

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  void Visit(FieldVisitor& v) override;  // Collider's, then vertices, indices

  // Replaces the mesh: local-space vertices and a triangle list of indices into them.
  void SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  // The triangles whose three indices are valid (what physics builds).
  std::vector<uint32_t> ValidIndices() const;
  ColliderKind Kind() const override { return ColliderKind::Mesh; }

 protected:
  ColliderShape RawShape() const override;
  void AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                            std::vector<uint32_t>& i) const override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<uint32_t> indices_;
  uint64_t version_ = 1;  // bumped by SetMesh and by loading, so that physics rebuilds the shape
};

}  // namespace engine

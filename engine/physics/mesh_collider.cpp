/*
 * Stores a triangle mesh and supplies what physics builds from: a shape description stamped with a
 * version, and an index list without broken triangles. SetMesh and loading raise the version,
 * which lets the world's sync see a changed mesh without comparing vertices.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/core/field_visitor.h"
#include "engine/core/type_registry.h"

#include <utility>

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::Visit(FieldVisitor& v) {
  Collider::Visit(v);
  v.Field("vertices", vertices_);
  v.Field("indices", indices_);
  if (v.IsLoading()) ++version_;
}

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ++version_;
}

std::vector<uint32_t> MeshCollider::ValidIndices() const {
  std::vector<uint32_t> out;
  out.reserve(indices_.size());
  const size_t n = vertices_.size();
  // The bound leaves out an incomplete last triangle: 7 indices give t = 0 and 3, and the seventh
  // is dropped.
  for (size_t t = 0; t + 2 < indices_.size(); t += 3)
    if (indices_[t] < n && indices_[t + 1] < n && indices_[t + 2] < n)
      out.insert(out.end(), {indices_[t], indices_[t + 1], indices_[t + 2]});
  return out;
}

ColliderShape MeshCollider::RawShape() const {
  ColliderShape s;
  s.kind = ColliderKind::Mesh;
  s.center = Center();
  s.meshVersion = version_;
  return s;
}

void MeshCollider::AppendLocalTriangles(const ColliderShape& s, const Vec3& scale, std::vector<Vec3>& v,
                                        std::vector<uint32_t>& i) const {
  uint32_t base = static_cast<uint32_t>(v.size());
  // Vertices that no valid triangle uses are appended too, since the indices count positions in
  // the whole list.
  for (const Vec3& p : vertices_) v.push_back(s.center + p * scale);
  // A mirroring scale turns the triangles inside out; swap two corners to keep them facing out.
  bool mirrored = scale.x * scale.y * scale.z < 0;
  std::vector<uint32_t> valid = ValidIndices();
  for (size_t t = 0; t < valid.size(); t += 3) {
    if (mirrored) i.insert(i.end(), {base + valid[t], base + valid[t + 2], base + valid[t + 1]});
    else i.insert(i.end(), {base + valid[t], base + valid[t + 1], base + valid[t + 2]});
  }
}

}  // namespace engine

// A mesh's fingerprint: a 64-bit FNV-1a hash over the exact bits of every stream, sub-mesh and blend
// shape, so a builder moved or refactored can be shown to give the very same mesh it gave before.
#pragma once

#include "engine/render/mesh.h"

#include <cstdint>
#include <cstring>

namespace testing_support {

class MeshFingerprint {
 public:
  explicit MeshFingerprint(const engine::Mesh& m) {
    Add(static_cast<uint64_t>(m.VertexCount()));
    for (const engine::Vec3& p : m.Vertices()) Add(p);
    for (const engine::Vec3& n : m.Normals()) Add(n);
    for (const engine::Vec2& t : m.Uvs()) Floats(&t.x, 2);
    Add(static_cast<uint64_t>(m.SubMeshCount()));
    for (int s = 0; s < m.SubMeshCount(); ++s) {
      Add(static_cast<uint64_t>(m.Triangles(s).size()));
      for (uint32_t i : m.Triangles(s)) Add(i);
    }
    for (int k = 0; k < m.BlendShapeCount(); ++k) {
      const engine::BlendShape& b = m.GetBlendShape(k);
      for (char c : b.name) Add(static_cast<uint64_t>(c));
      for (const engine::Vec3& d : b.deltaPositions) Add(d);
      for (const engine::Vec3& d : b.deltaNormals) Add(d);
    }
  }
  uint64_t Value() const { return hash_; }

 private:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001b3ull;
    }
  }
  void Floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], 4);
      Add(bits);
    }
  }
  void Add(const engine::Vec3& v) { Floats(&v.x, 3); }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace testing_support

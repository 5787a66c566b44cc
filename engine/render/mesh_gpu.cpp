// Mesh upload: one interleaved vertex buffer (position, normal, uv, colour) and one index buffer
// holding every sub-mesh back to back, behind one vertex array object per mesh.
//
// Our low-poly meshes are built with a vertex per face corner so that each facet keeps its own
// normal, which makes the GPU shade about three vertices per triangle. The upload takes that back
// where it can: when every triangle's three normals are its own face normal, the corners of the
// same position, uv and colour merge into one vertex and the fragment shader rebuilds each facet's
// normal from the screen derivatives of the world position. Any other mesh (smooth, mixed, without
// normals) goes up as it is, normals included.
#include "engine/render/device.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {
struct PackedVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint32_t color;
};
static_assert(sizeof(PackedVertex) == 36);

// A vertex normal counts as the face's when it is within about a quarter of a degree of it: the
// rebuilt normal then lights the facet to within a step of 8-bit colour.
constexpr float kFlatCos = 0.99999f;

bool IsFlatTriangle(const std::vector<Vec3>& p, const std::vector<Vec3>& n, uint32_t a, uint32_t b, uint32_t c) {
  // Our world is left-handed with counter-clockwise fronts, so the front normal is (c - a) x (b - a).
  Vec3 face = glm::cross(p[c] - p[a], p[b] - p[a]);
  float len2 = glm::dot(face, face);
  if (!(len2 > 1e-20f)) return false;  // degenerate (or not finite): keep what the mesh says
  face /= std::sqrt(len2);
  for (uint32_t i : {a, b, c}) {
    float nl2 = glm::dot(n[i], n[i]);
    if (!(nl2 > 1e-12f) || glm::dot(face, n[i]) < kFlatCos * std::sqrt(nl2)) return false;
  }
  return true;
}

// Open-addressing table from a corner's (position, uv, colour) to its merged vertex. Reused between
// uploads so that a dynamic mesh rebuilt every frame does not allocate.
class CornerTable {
 public:
  void Reset(size_t expected) {
    size_t want = 16;
    while (want < expected * 2) want <<= 1;
    if (slots_.size() != want) slots_.assign(want, kEmpty);
    else std::fill(slots_.begin(), slots_.end(), kEmpty);
  }
  // The index of the vertex in `verts` equal to `v`, appending it when there is none yet.
  uint32_t Find(const PackedVertex& v, std::vector<PackedVertex>& verts) {
    size_t mask = slots_.size() - 1;
    for (size_t h = Hash(v) & mask;; h = (h + 1) & mask) {
      uint32_t s = slots_[h];
      if (s == kEmpty) {
        slots_[h] = static_cast<uint32_t>(verts.size());
        verts.push_back(v);
        return slots_[h];
      }
      // Bytes on purpose, as Hash reads them: -0 and 0 stay two vertices, which costs nothing visible.
      if (std::memcmp(&verts[s], &v, sizeof v) == 0) return s;  // NOLINT(bugprone-suspicious-memory-comparison)
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static size_t Hash(const PackedVertex& v) {
    uint32_t w[9];
    std::memcpy(w, &v, sizeof w);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t x : w) h = (h ^ x) * 0xFF51AFD7ED558CCDull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  std::vector<uint32_t> slots_;
};

void Stream(GLenum target, size_t bytes, const void* data, size_t& capacity, bool dynamic) {
  if (!dynamic || bytes > capacity) {
    // Grow dynamic buffers with head room so that a mesh rebuilt every frame settles quickly.
    size_t size = dynamic ? bytes + bytes / 2 : bytes;
    glBufferData(target, static_cast<GLsizeiptr>(size), nullptr, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    capacity = size;
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}
}  // namespace

const Mesh::Gpu& Mesh::Upload() const {
  if (!Graphics::Available()) return gpu_;
  if (!gl::Live(gpu_.context)) gpu_ = Gpu{};
  if (gpu_.vao && gpu_.version == version_) return gpu_;
  if (!gpu_.vao) {
    glGenVertexArrays(1, &gpu_.vao);
    glGenBuffers(1, &gpu_.vbo);
    glGenBuffers(1, &gpu_.ibo);
    gpu_.context = gl::Current();
    glBindVertexArray(gpu_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_.ibo);
    const GLsizei stride = sizeof(PackedVertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, pos)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, uv)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(PackedVertex, color)));
    // The instance attributes step once per instance; the renderer points them into its instance
    // buffer before each draw.
    for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + 7; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    glBindVertexArray(gpu_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu_.vbo);
  }
  size_t n = positions_.size();
  bool hasN = normals_.size() == n, hasUv = uvs_.size() == n, hasC = colors_.size() == n;
  // Facet normals only when every triangle is flat: the shader picks one normal source per draw.
  bool facets = hasN;
  for (size_t si = 0; facets && si < subMeshes_.size(); ++si) {
    const auto& s = subMeshes_[si];
    if (s.size() % 3) facets = false;
    for (size_t t = 0; facets && t + 2 < s.size(); t += 3)
      facets = IsFlatTriangle(positions_, normals_, s[t], s[t + 1], s[t + 2]);
  }
  auto pack = [&](size_t i) {
    PackedVertex v;
    // -0 and +0 are the same place; one bit pattern lets their corners merge.
    Vec3 p = positions_[i] + Vec3(0.f);
    std::memcpy(v.pos, &p, sizeof v.pos);
    Vec3 nn = facets ? Vec3(0.f) : hasN ? normals_[i] : Vec3(0, 1, 0);
    std::memcpy(v.normal, &nn, sizeof v.normal);
    Vec2 uv = (hasUv ? uvs_[i] : Vec2(0)) + Vec2(0.f);
    std::memcpy(v.uv, &uv, sizeof v.uv);
    v.color = hasC ? PackColor(colors_[i]) : 0xFFFFFFFFu;
    return v;
  };
  // Scratch kept between uploads (all on the GL thread), so per-frame rebuilds do not allocate.
  static std::vector<PackedVertex> verts;
  static std::vector<uint32_t> indices;
  static std::vector<uint32_t> merged;  // original vertex -> uploaded vertex
  static CornerTable corners;
  verts.clear();
  indices.clear();
  gpu_.ranges.clear();
  if (facets) {
    corners.Reset(n);
    merged.resize(n);
    for (size_t i = 0; i < n; ++i) merged[i] = corners.Find(pack(i), verts);
  } else {
    verts.resize(n);
    for (size_t i = 0; i < n; ++i) verts[i] = pack(i);
  }
  for (auto& s : subMeshes_) {
    gpu_.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(s.size()));
    if (facets)
      for (uint32_t i : s) indices.push_back(merged[i]);
    else indices.insert(indices.end(), s.begin(), s.end());
  }
  gpu_.facetNormals = facets;
  Stream(GL_ARRAY_BUFFER, verts.size() * sizeof(PackedVertex), verts.data(), gpu_.vboBytes, dynamic_);
  // The element buffer is part of the VAO's state, so it is bound with the VAO bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_.ibo);
  Stream(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), gpu_.iboBytes, dynamic_);
  gpu_.version = version_;
  return gpu_;
}

}  // namespace engine

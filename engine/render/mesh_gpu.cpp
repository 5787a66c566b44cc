// Mesh upload: one interleaved vertex buffer (position, normal, uv, colour) and one index buffer
// holding every sub-mesh back to back, behind one vertex array object per mesh.
#include "engine/render/device.h"
#include "engine/render/gl.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/mesh.h"

#include <cstring>

namespace engine {

namespace {
struct PackedVertex {
  float pos[3];
  float normal[3];
  float uv[2];
  uint32_t color;
};
static_assert(sizeof(PackedVertex) == 36);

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
  std::vector<PackedVertex> verts(n);
  for (size_t i = 0; i < n; ++i) {
    PackedVertex& v = verts[i];
    std::memcpy(v.pos, &positions_[i], sizeof v.pos);
    Vec3 nn = hasN ? normals_[i] : Vec3(0, 1, 0);
    std::memcpy(v.normal, &nn, sizeof v.normal);
    Vec2 uv = hasUv ? uvs_[i] : Vec2(0);
    std::memcpy(v.uv, &uv, sizeof v.uv);
    v.color = hasC ? PackColor(colors_[i]) : 0xFFFFFFFFu;
  }
  Stream(GL_ARRAY_BUFFER, verts.size() * sizeof(PackedVertex), verts.data(), gpu_.vboBytes, dynamic_);
  gpu_.ranges.clear();
  std::vector<uint32_t> indices;
  for (auto& s : subMeshes_) {
    gpu_.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(s.size()));
    indices.insert(indices.end(), s.begin(), s.end());
  }
  // The element buffer is part of the VAO's state, so it is bound with the VAO bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu_.ibo);
  Stream(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), gpu_.iboBytes, dynamic_);
  gpu_.version = version_;
  return gpu_;
}

}  // namespace engine

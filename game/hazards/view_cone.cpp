#include "game/hazards/view_cone.h"

#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

using engine::Vec2;
using engine::Vec3;

void ViewCone::Mesh(const ViewConeSettings& s, const engine::Mat4& worldToLocal, const std::vector<Vec3>& points,
                    ViewConeMesh& out) {
  out.vertices.clear();
  out.triangles.clear();
  out.uvs.clear();
  out.normals.clear();
  size_t n = points.size();
  if (n == 0) return;
  out.vertices.resize(n + 1);
  out.vertices[0] = Vec3(0);
  const engine::Mat4& m = worldToLocal;
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    Vec3 local = Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
    out.vertices[i + 1] = local + Vec3(0, 0, s.maskCutawayDst);
  }
  // The world's up in the object's space faces the sky from every triangle of the flat fan.
  Vec3 up = Vec3(m[1]);
  float upLength = glm::length(up);
  up = upLength > 0 && std::isfinite(upLength) ? up / upLength : Vec3(0, 1, 0);
  out.normals.assign(n + 1, up);
  // Our fronts wind counter-clockwise; the outline runs clockwise seen from above, so each triangle
  // takes its two outer corners in reverse to face the sky.
  out.triangles.resize(3 * (n - 1));
  for (uint32_t i = 0; i + 1 < n; ++i) {
    out.triangles[3 * i] = 0;
    out.triangles[3 * i + 1] = i + 2;
    out.triangles[3 * i + 2] = i + 1;
  }

  float minX = out.vertices[0].x, maxX = minX, minZ = out.vertices[0].z, maxZ = minZ;
  for (const Vec3& v : out.vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minZ = std::min(minZ, v.z);
    maxZ = std::max(maxZ, v.z);
  }
  // A fan with no width along an axis (a zero radius) maps that axis to 0 rather than dividing by 0.
  float spanX = maxX - minX, spanZ = maxZ - minZ;
  float ix = spanX > 0 ? 1 / spanX : 0, iz = spanZ > 0 ? 1 / spanZ : 0;
  out.uvs.resize(out.vertices.size());
  for (size_t i = 0; i < out.vertices.size(); ++i) {
    const Vec3& v = out.vertices[i];
    // The far corners land on exactly 1: x - min over the span, not times a rounded reciprocal.
    out.uvs[i] = Vec2(v.x == maxX ? 1.f : (v.x - minX) * ix, v.z == maxZ ? 1.f : (v.z - minZ) * iz);
  }
}

void ViewCone::Edge(const ViewConeMesh& fan, float width, ViewConeMesh& out) {
  out.vertices.clear();
  out.triangles.clear();
  out.uvs.clear();
  out.normals.clear();
  size_t n = fan.vertices.size() > 0 ? fan.vertices.size() - 1 : 0;
  if (n < 2 || !(width > 0)) return;
  out.vertices.resize(2 * n);
  out.normals.assign(2 * n, fan.normals.empty() ? Vec3(0, 1, 0) : fan.normals[0]);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = fan.vertices[i + 1];
    float r = std::sqrt(p.x * p.x + p.z * p.z);
    float k = r > width ? (r - width) / r : 0.f;
    out.vertices[2 * i] = p;
    out.vertices[2 * i + 1] = Vec3(p.x * k, p.y, p.z * k);
  }
  // Outer corners run clockwise seen from above, as the fan's do: wind each quad to face the sky.
  out.triangles.resize(6 * (n - 1));
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t o0 = 2 * i, i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
    uint32_t* t = &out.triangles[6 * i];
    t[0] = i0, t[1] = o1, t[2] = o0;
    t[3] = i0, t[4] = i1, t[5] = o1;
  }
}

void ViewCone::Upload(const ViewConeMesh& m, engine::Mesh& mesh) {
  const bool sameCount = static_cast<size_t>(mesh.VertexCount()) == m.vertices.size() &&
                         mesh.Triangles().size() == m.triangles.size();
  if (!sameCount) mesh.Clear();
  mesh.SetVertices(m.vertices);
  if (!sameCount) mesh.SetTriangles(m.triangles);
  if (!m.uvs.empty()) mesh.SetUvs(m.uvs);
  mesh.SetNormals(m.normals);
}

#include "game/hazards/view_cone.h"

#include <algorithm>

using engine::Vec2;
using engine::Vec3;

void ViewCone::Mesh(const ViewConeSettings& s, const engine::Mat4& worldToLocal, const std::vector<Vec3>& points,
                    ViewConeMesh& out) {
  out.vertices.clear();
  out.triangles.clear();
  out.uvs.clear();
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

#include "game/hazards/view_cone.h"

#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

using engine::Vec2;
using engine::Vec3;

namespace {

// A fan's or a band's triangles and normals follow from its vertex count (and the one normal):
// rebuilt only when those changed, so a redraw of the same cone writes only its points.
void FillNormals(std::vector<Vec3>& normals, size_t count, const Vec3& up) {
  if (normals.size() == count && (count == 0 || normals[0] == up)) return;
  normals.assign(count, up);
}

}  // namespace

void ViewCone::Mesh(const ViewConeSettings& s, const engine::Mat4& worldToLocal, const std::vector<Vec3>& points,
                    ViewConeMesh& out) {
  size_t n = points.size();
  if (n == 0) {
    out.vertices.clear();
    out.triangles.clear();
    out.uvs.clear();
    out.normals.clear();
    return;
  }
  out.vertices.resize(n + 1);
  out.vertices[0] = Vec3(0);
  const engine::Mat4& m = worldToLocal;
  const Vec3 mx(m[0]), my(m[1]), mz(m[2]), mt = Vec3(m[3]) + Vec3(0, 0, s.maskCutawayDst);
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // the origin is part of the fan
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    const Vec3 v = mx * p.x + my * p.y + mz * p.z + mt;
    out.vertices[i + 1] = v;
    minX = v.x < minX ? v.x : minX;
    maxX = v.x > maxX ? v.x : maxX;
    minZ = v.z < minZ ? v.z : minZ;
    maxZ = v.z > maxZ ? v.z : maxZ;
  }
  // The world's up in the object's space faces the sky from every triangle of the flat fan.
  Vec3 up = my;
  float upLength = glm::length(up);
  up = upLength > 0 && std::isfinite(upLength) ? up / upLength : Vec3(0, 1, 0);
  FillNormals(out.normals, n + 1, up);
  // Our fronts wind counter-clockwise; the outline runs clockwise seen from above, so each triangle
  // takes its two outer corners in reverse to face the sky.
  if (out.triangles.size() != 3 * (n - 1)) {
    out.triangles.resize(3 * (n - 1));
    for (uint32_t i = 0; i + 1 < n; ++i) {
      out.triangles[3 * i] = 0;
      out.triangles[3 * i + 1] = i + 2;
      out.triangles[3 * i + 2] = i + 1;
    }
  }
  // A fan with no width along an axis (a zero radius) maps that axis to 0 rather than dividing by 0.
  float spanX = maxX - minX, spanZ = maxZ - minZ;
  float ix = spanX > 0 ? 1 / spanX : 0, iz = spanZ > 0 ? 1 / spanZ : 0;
  out.uvs.resize(n + 1);
  for (size_t i = 0; i <= n; ++i) {
    const Vec3& v = out.vertices[i];
    // The far corners land on exactly 1: x - min over the span, not times a rounded reciprocal.
    out.uvs[i] = Vec2(v.x == maxX ? 1.f : (v.x - minX) * ix, v.z == maxZ ? 1.f : (v.z - minZ) * iz);
  }
}

void ViewCone::Edge(const ViewConeMesh& fan, float width, ViewConeMesh& out) {
  out.uvs.clear();
  size_t n = fan.vertices.size() > 0 ? fan.vertices.size() - 1 : 0;
  if (n < 2 || !(width > 0)) {
    out.vertices.clear();
    out.triangles.clear();
    out.normals.clear();
    return;
  }
  out.vertices.resize(2 * n);
  FillNormals(out.normals, 2 * n, fan.normals.empty() ? Vec3(0, 1, 0) : fan.normals[0]);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = fan.vertices[i + 1];
    float r = std::sqrt(p.x * p.x + p.z * p.z);
    float k = r > width ? (r - width) / r : 0.f;
    out.vertices[2 * i] = p;
    out.vertices[2 * i + 1] = Vec3(p.x * k, p.y, p.z * k);
  }
  // Outer corners run clockwise seen from above, as the fan's do: wind each quad to face the sky.
  if (out.triangles.size() == 6 * (n - 1)) return;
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

const std::vector<double>& ViewCone::Turns(int steps, double step) {
  struct Table {
    int steps = -1;
    double step = 0;
    std::vector<double> turns;
  };
  // A shark's two cones take turns; a few tables cover every cone of the game.
  thread_local Table tables[4];
  thread_local int next = 0;
  for (const Table& t : tables)
    if (t.steps == steps && t.step == step) return t.turns;
  Table& t = tables[next];
  next = (next + 1) % 4;
  t.steps = steps;
  t.step = step;
  t.turns.resize(2 * static_cast<size_t>(steps + 1));
  for (int i = 0; i <= steps; ++i) {
    t.turns[2 * i] = std::sin(i * step);
    t.turns[2 * i + 1] = std::cos(i * step);
  }
  return t.turns;
}

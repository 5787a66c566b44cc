// Procedural meshes, flat shaded.
// Sections: shared pieces (boxes, rings, prisms, struts, ico-spheres) · one builder per shape (box,
// cylinder, plane, sphere, ship hull, fin, wave) · the MeshBuilder front.
#include "engine/render/mesh_builder.h"

#include "engine/render/flat_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace engine {

namespace mesh_detail {

void AddBox(FlatBuilder& b, Vec3 lo, Vec3 hi) {
  Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {-1, 1}) {
      Vec3 n(0);
      n[axis] = static_cast<float>(sign);
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto corner = [&](float su, float sv) {
        Vec3 p = c;
        p[axis] += h[axis] * sign;
        p[u] += h[u] * su;
        p[v] += h[v] * sv;
        return p;
      };
      b.Quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n);
    }
  }
}

void JoinRings(FlatBuilder& b, const std::vector<Vec3>& lower, const std::vector<Vec3>& upper, float up) {
  size_t n = std::min(lower.size(), upper.size());
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    Vec3 mid = (lower[i] + lower[j] + upper[i] + upper[j]) * 0.25f;
    Vec3 out(mid.x, 0, mid.z);
    float len = glm::length(out);
    out = (len > 1e-6f ? out / len : Vec3(0)) + Vec3(0, up, 0);
    b.Quad(lower[i], lower[j], upper[j], upper[i], out);
  }
}

void CapRing(FlatBuilder& b, const std::vector<Vec3>& ring, Vec3 apex, Vec3 outward) {
  for (size_t i = 0; i < ring.size(); ++i) b.Tri(apex, ring[i], ring[(i + 1) % ring.size()], outward);
}

void AddPrism(FlatBuilder& b, Vec3 base, float height, float r0, float r1, int sides, bool caps) {
  AddStrut(b, base, base + Vec3(0, height, 0), r0, r1, sides);
  if (!caps) return;
  std::vector<Vec3> top, bottom;
  for (int i = 0; i < sides; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    top.push_back(base + Vec3(std::sin(a) * r1, height, std::cos(a) * r1));
    bottom.push_back(base + Vec3(std::sin(a) * r0, 0, std::cos(a) * r0));
  }
  if (r1 > 0) CapRing(b, top, base + Vec3(0, height, 0), {0, 1, 0});
  if (r0 > 0) CapRing(b, bottom, base, {0, -1, 0});
}

void AddStrut(FlatBuilder& b, Vec3 a, Vec3 c, float r0, float r1, int sides) {
  sides = std::clamp(sides, 3, 64);
  Vec3 axis = c - a;
  float len = glm::length(axis);
  if (len < 1e-6f) return;
  axis /= len;
  // Any two directions across the axis.
  Vec3 side = std::abs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vec3(0, 1, 0)))
                                      : glm::normalize(glm::cross(axis, Vec3(1, 0, 0)));
  Vec3 other = glm::cross(side, axis);
  auto dir = [&](int i) {
    float ang = 2 * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
    return side * std::sin(ang) + other * std::cos(ang);
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 d0 = dir(i), d1 = dir(i + 1);
    b.Quad(a + d0 * r0, a + d1 * r0, c + d1 * r1, c + d0 * r1, d0 + d1);
  }
}

void IcoSphere(int subdivisions, std::vector<Vec3>& v, std::vector<std::array<uint32_t, 3>>& f) {
  subdivisions = std::clamp(subdivisions, 0, 3);
  const float t = (1 + std::sqrt(5.f)) / 2;
  v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9},  {5, 11, 4},
       {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6},  {3, 6, 8},
       {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
    auto mid = [&](uint32_t a, uint32_t c) {
      auto key = std::minmax(a, c);
      auto it = mids.find(key);
      if (it != mids.end()) return it->second;
      v.push_back(glm::normalize(v[a] + v[c]));
      return mids[key] = static_cast<uint32_t>(v.size() - 1);
    };
    std::vector<std::array<uint32_t, 3>> next;
    for (auto& tri : f) {
      uint32_t a = mid(tri[0], tri[1]), c = mid(tri[1], tri[2]), d = mid(tri[2], tri[0]);
      next.push_back({tri[0], a, d});
      next.push_back({tri[1], c, a});
      next.push_back({tri[2], d, c});
      next.push_back({a, c, d});
    }
    f = std::move(next);
  }
}

}  // namespace mesh_detail

namespace {

using namespace mesh_detail;

std::shared_ptr<Mesh> MakeMesh(FlatBuilder& b) {
  auto m = std::make_shared<Mesh>();
  b.Into(*m);
  return m;
}

void BuildBox(FlatBuilder& b, Vec3 size) {
  Vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {-1, 1}) {
      Vec3 n(0);
      n[axis] = static_cast<float>(sign);
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      auto corner = [&](float su, float sv) {
        Vec3 p(0);
        p[axis] = h[axis] * sign;
        p[u] = h[u] * su;
        p[v] = h[v] * sv;
        return p;
      };
      b.Quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n);
    }
  }
}

void BuildCylinder(FlatBuilder& b, float r, float height, int sides) {
  sides = std::clamp(sides, 3, 128);
  float y0 = -height * 0.5f, y1 = height * 0.5f;
  auto ring = [&](int i) {
    float a = 2 * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
    return Vec2(std::sin(a), std::cos(a)) * r;
  };
  b.Use(0);
  for (int i = 0; i < sides; ++i) {
    Vec2 p = ring(i), q = ring(i + 1);
    Vec2 mid = (p + q) * 0.5f;
    float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    b.Quad({p.x, y0, p.y}, {q.x, y0, q.y}, {q.x, y1, q.y}, {p.x, y1, p.y}, {mid.x, 0, mid.y}, {u0, 0}, {u1, 0},
           {u1, 1}, {u0, 1});
  }
  b.Use(1);
  for (int i = 0; i < sides; ++i) {
    Vec2 p = ring(i), q = ring(i + 1);
    auto cap = [&](Vec2 v) { return Vec2(0.5f + v.x / (2 * r), 0.5f + v.y / (2 * r)); };
    b.Tri({0, y1, 0}, {p.x, y1, p.y}, {q.x, y1, q.y}, {0, 1, 0}, {0.5f, 0.5f}, cap(p), cap(q));
    b.Tri({0, y0, 0}, {p.x, y0, p.y}, {q.x, y0, q.y}, {0, -1, 0}, {0.5f, 0.5f}, cap(p), cap(q));
  }
}

// A hash of a grid point in [-1, 1]: the same point always moves the same way, so neighbouring
// quads share their corners and the surface stays closed.
float GridNoise(int i, int j) {
  uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.f;
}

void BuildPlane(FlatBuilder& b, Vec2 size, int segments, float roughness) {
  segments = std::clamp(segments, 1, 512);
  auto p = [&](int i, int j) {
    float u = static_cast<float>(i) / segments, v = static_cast<float>(j) / segments;
    bool edge = i == 0 || j == 0 || i == segments || j == segments;  // edges stay flat to meet other tiles
    float y = roughness > 0 && !edge ? GridNoise(i, j) * roughness : 0;
    return Vec3((u - 0.5f) * size.x, y, (v - 0.5f) * size.y);
  };
  for (int j = 0; j < segments; ++j) {
    for (int i = 0; i < segments; ++i) {
      float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
      float v0 = static_cast<float>(j) / segments, v1 = static_cast<float>(j + 1) / segments;
      b.Quad(p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1), {0, 1, 0}, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
    }
  }
}

void BuildSphere(FlatBuilder& b, float radius, int subdivisions) {
  std::vector<Vec3> v;
  std::vector<std::array<uint32_t, 3>> f;
  IcoSphere(subdivisions, v, f);
  for (auto& tri : f) {
    Vec3 a = v[tri[0]] * radius, c = v[tri[1]] * radius, d = v[tri[2]] * radius;
    auto uvOf = [](Vec3 p) {
      return Vec2(0.5f + std::atan2(p.x, p.z) / (2 * kPi), 0.5f + std::asin(std::clamp(p.y, -1.f, 1.f)) / kPi);
    };
    b.Tri(a, c, d, a + c + d, uvOf(v[tri[0]]), uvOf(v[tri[1]]), uvOf(v[tri[2]]));
  }
}

// The hull is lofted through stations from the stern (t = 0) to the bow (t = 1). Each station is a
// half cross-section (starboard side, x >= 0) from the deck edge down to the keel; the port side is
// its mirror. Low-poly ships read best with few, clear facets: a straight flank, a hard chine, a
// flat-ish bottom, a raked stem and a wide transom. The styles give the fleet its silhouettes:
//   0 a cargo hull; 1 a tug: full, round bow, the deck rising high forward; 2 a trawler: fine bow,
//   a lively sheer; 3 a container ship: long parallel body, blunt bow, nearly flat deck.
void BuildShipHull(FlatBuilder& b, float length, float width, float height, int style) {
  struct Station { float t, halfWidth, bottom; };
  static const Station kCargo[] = {{0.00f, 0.86f, 0.22f}, {0.10f, 0.97f, 0.06f}, {0.30f, 1.00f, 0.00f}, {0.62f, 1.00f, 0.00f},
                                   {0.80f, 0.86f, 0.05f}, {0.91f, 0.56f, 0.18f}, {0.97f, 0.24f, 0.34f}, {1.00f, 0.00f, 0.46f}};
  static const Station kTug[] = {{0.00f, 0.80f, 0.26f}, {0.08f, 0.94f, 0.10f}, {0.25f, 1.00f, 0.00f}, {0.55f, 1.00f, 0.00f},
                                 {0.74f, 0.94f, 0.05f}, {0.87f, 0.76f, 0.16f}, {0.96f, 0.44f, 0.30f}, {1.00f, 0.00f, 0.40f}};
  static const Station kTrawler[] = {{0.00f, 0.70f, 0.30f}, {0.12f, 0.92f, 0.08f}, {0.35f, 1.00f, 0.00f}, {0.58f, 0.98f, 0.00f},
                                     {0.76f, 0.80f, 0.06f}, {0.89f, 0.48f, 0.20f}, {0.96f, 0.18f, 0.36f}, {1.00f, 0.00f, 0.50f}};
  static const Station kBox[] = {{0.00f, 0.92f, 0.18f}, {0.06f, 0.99f, 0.04f}, {0.20f, 1.00f, 0.00f}, {0.78f, 1.00f, 0.00f},
                                 {0.88f, 0.94f, 0.04f}, {0.95f, 0.74f, 0.14f}, {0.985f, 0.40f, 0.28f}, {1.00f, 0.00f, 0.40f}};
  static const float kSheer[] = {0.f, 0.45f, 0.30f, 0.04f};  // how much the deck rises at the bow
  style = std::clamp(style, 0, 3);
  const Station* st = style == 1 ? kTug : style == 2 ? kTrawler : style == 3 ? kBox : kCargo;
  const int kStations = 8;
  const float sheer = kSheer[style];
  const float hw = width * 0.5f;
  // Section points from the deck edge down: deck edge, trim line, chine, bilge, keel.
  auto section = [&](const Station& s) {
    float z = (s.t - 0.5f) * length;
    float w = s.halfWidth * hw;
    float rise = std::clamp((s.t - 0.45f) / 0.55f, 0.f, 1.f);
    float deck = height * (1 + sheer * rise * rise);
    float trim = deck - height * 0.14f;  // where the gunwale strip starts
    float bottom = s.bottom * height;
    float chineY = bottom + (height - bottom) * 0.42f;
    std::array<Vec3, 5> p = {Vec3(w, deck, z), Vec3(w * 0.995f, std::max(trim, chineY), z),
                             Vec3(w * 0.93f, chineY, z), Vec3(w * 0.58f, bottom + (chineY - bottom) * 0.18f, z),
                             Vec3(0, bottom, z)};
    return p;
  };
  auto mirror = [](Vec3 p) { return Vec3(-p.x, p.y, p.z); };
  const Vec3 centre(0, height * 0.5f, 0);

  for (int i = 0; i + 1 < kStations; ++i) {
    auto a = section(st[i]), c = section(st[i + 1]);
    for (int k = 0; k + 1 < 5; ++k) {
      b.Use(k == 0 ? 2 : 0);  // the band under the deck edge is the trim
      Vec3 p0 = a[k], p1 = c[k], p2 = c[k + 1], p3 = a[k + 1];
      // Outward: away from the centre line, and away from the keel line below.
      Vec3 mid = (p0 + p1 + p2 + p3) * 0.25f;
      Vec3 out = Vec3(mid.x, mid.y - centre.y, 0);
      if (i + 2 >= kStations) out.z += length * 0.2f;  // the bow facets lean forward
      b.Quad(p0, p1, p2, p3, out);
      b.Quad(mirror(p0), mirror(p1), mirror(p2), mirror(p3), Vec3(-out.x, out.y, out.z));
    }
    // Deck: one strip between the two deck edges.
    b.Use(1);
    b.Quad(mirror(a[0]), a[0], c[0], mirror(c[0]), {0, 1, 0});
  }
  // The transom: a flat stern wall, hull colour below the trim line and trim above it.
  auto s0 = section(st[0]);
  for (int k = 0; k + 1 < 5; ++k) {
    b.Use(k == 0 ? 2 : 0);
    b.Quad(s0[k], s0[k + 1], mirror(s0[k + 1]), mirror(s0[k]), {0, 0, -1});
  }
}

// The fin's outline lies in the plane x = 0; each side is a fan from the outline to a ridge point
// pushed out by half the thickness, which gives the blade a faceted, solid look from any side.
void BuildFin(FlatBuilder& b, float length, float height, float thickness) {
  const float L = length, H = height;
  const std::vector<Vec3> outline = {
      {0, 0, 0.5f * L},         // leading edge at the water
      {0, 0.42f * H, 0.26f * L},  // the leading edge curves back...
      {0, 0.78f * H, -0.08f * L},
      {0, H, -0.42f * L},       // ...to the swept tip
      {0, 0.62f * H, -0.36f * L},  // trailing edge, hollowed
      {0, 0.22f * H, -0.40f * L},
      {0, 0, -0.5f * L},        // trailing edge at the water
  };
  for (int side : {-1, 1}) {
    Vec3 ridge(side * thickness * 0.5f, 0.3f * H, 0.02f * L);
    Vec3 ridgeLow(side * thickness * 0.5f, 0, 0.02f * L);
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
      b.Tri(outline[i], outline[i + 1], ridge, Vec3(side, 0, 0) + (outline[i] + outline[i + 1]) * 0.5f - ridge * 0.5f);
    }
    // Close the lower part down to the water line.
    b.Tri(outline.back(), ridge, ridgeLow, Vec3(side, 0, -0.3f));
    b.Tri(outline.front(), ridgeLow, ridge, Vec3(side, 0, 0.3f));
  }
}

// A wave is a crest profile in z swept along x; its height eases to nothing at both ends so it
// rises out of the sea instead of ending in a wall. The faces next to the crest are foam (sub-mesh 1).
void BuildWave(Mesh& m, float length, float width, float height, int segments) {
  segments = std::clamp(segments, 2, 256);
  struct P { float z, y; };
  // Front (-z) face is steep and slightly concave, the back slopes away gently.
  const P profile[] = {{-0.50f, 0.00f}, {-0.34f, 0.18f}, {-0.20f, 0.52f}, {-0.07f, 0.90f},
                       {0.04f, 1.00f},  {0.18f, 0.72f},  {0.34f, 0.30f},  {0.50f, 0.00f}};
  const int kProfile = static_cast<int>(sizeof(profile) / sizeof(profile[0]));
  // Full height through the middle, easing down over the outer quarter at each end.
  auto heightAt = [&](int i) {
    float u = static_cast<float>(i) / segments;
    auto ease = [](float x) {
      x = std::clamp(x, 0.f, 1.f);
      return x * x * (3 - 2 * x);
    };
    return ease(u / 0.28f) * ease((1 - u) / 0.28f);
  };
  auto point = [&](int i, int k) {
    float u = static_cast<float>(i) / segments;
    float e = heightAt(i);
    // The ends narrow as they sink, so the wave's foot is a long lens rather than a slab.
    float w = width * (0.55f + 0.45f * e);
    // Crest leans a little along x for a less regular line.
    float lean = 0.04f * width * std::sin(2 * kPi * u);
    return Vec3((u - 0.5f) * length, profile[k].y * e * height, profile[k].z * w + (profile[k].y > 0 ? lean * e : 0));
  };
  FlatBuilder b;
  std::vector<float> flatY;  // per vertex: how far blend shape 0 lowers it
  for (int i = 0; i < segments; ++i) {
    for (int k = 0; k + 1 < kProfile; ++k) {
      b.Use(k == 3 || k == 4 ? 1 : 0);
      Vec3 p0 = point(i, k), p1 = point(i + 1, k), p2 = point(i + 1, k + 1), p3 = point(i, k + 1);
      float zc = (profile[k].z + profile[k + 1].z) * 0.5f;
      float dy = profile[k + 1].y - profile[k].y;
      // Up, and towards the side the slope faces.
      Vec3 out(0, 1, dy > 0 ? -1.f : (dy < 0 ? 1.f : zc));
      float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
      float v0 = static_cast<float>(k) / (kProfile - 1), v1 = static_cast<float>(k + 1) / (kProfile - 1);
      b.Quad(p0, p1, p2, p3, out, {u0, v0}, {u1, v0}, {u1, v1}, {u0, v1});
    }
  }
  std::vector<Vec3> base = b.pos;
  std::vector<Vec3> baseN = b.nrm;
  b.Into(m);
  BlendShape flatten;
  flatten.name = "Flatten";
  flatten.deltaPositions.reserve(base.size());
  flatten.deltaNormals.reserve(base.size());
  for (size_t i = 0; i < base.size(); ++i) {
    flatten.deltaPositions.push_back(Vec3(0, -base[i].y, 0));
    flatten.deltaNormals.push_back(Vec3(0, 1, 0) - baseN[i]);
  }
  m.AddBlendShape(std::move(flatten));
}

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Box(Vec3 size) {
  FlatBuilder b;
  BuildBox(b, size);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int sides) {
  FlatBuilder b;
  BuildCylinder(b, radius, height, sides);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::Plane(Vec2 size, int segments, float roughness) {
  FlatBuilder b;
  BuildPlane(b, size, segments, roughness);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int subdivisions) {
  FlatBuilder b;
  BuildSphere(b, radius, subdivisions);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::ShipHull(float length, float width, float height) {
  FlatBuilder b;
  b.Use(2);
  b.Use(0);
  BuildShipHull(b, length, width, height, 0);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::Fin(float length, float height, float thickness) {
  FlatBuilder b;
  BuildFin(b, length, height, thickness);
  return MakeMesh(b);
}

std::shared_ptr<Mesh> MeshBuilder::Wave(float length, float width, float height, int segments) {
  auto m = std::make_shared<Mesh>();
  BuildWave(*m, length, width, height, segments);
  return m;
}

void MeshBuilder::Build(Mesh& into, MeshShape shape, Vec3 size, int segments, uint32_t seed) {
  FlatBuilder b;
  auto subMeshes = [&b](int n) {  // every sub-mesh exists even when a size leaves one empty
    b.Use(n - 1);
    b.Use(0);
  };
  switch (shape) {
    case MeshShape::None: into.Clear(); return;
    case MeshShape::Box: BuildBox(b, size); break;
    case MeshShape::Cylinder: BuildCylinder(b, size.x * 0.5f, size.y, segments > 0 ? segments : 12); break;
    case MeshShape::Plane: BuildPlane(b, Vec2(size.x, size.z), segments > 0 ? segments : 1, size.y); break;
    case MeshShape::Sphere: BuildSphere(b, size.x * 0.5f, segments > 0 ? segments : 1); break;
    case MeshShape::ShipHull: subMeshes(3); BuildShipHull(b, size.z, size.x, size.y, segments); break;
    case MeshShape::Fin: BuildFin(b, size.z, size.y, size.x); break;
    case MeshShape::Wave: BuildWave(into, size.x, size.z, size.y, segments > 0 ? segments : 8); return;
    case MeshShape::Island: subMeshes(2); BuildIsland(b, size, segments, seed); break;
    case MeshShape::Rock: subMeshes(2); BuildRock(b, size, seed); break;
    case MeshShape::PalmTree: subMeshes(2); BuildPalmTree(b, size, segments, seed); break;
    case MeshShape::Bush: BuildBush(b, size, seed); break;
    case MeshShape::Tree: subMeshes(2); BuildTree(b, size, seed); break;
    case MeshShape::Quay: subMeshes(3); BuildQuay(b, size, segments, seed); break;
    case MeshShape::Crane: subMeshes(3); BuildCrane(b, size); break;
    case MeshShape::Shed: subMeshes(3); BuildShed(b, size); break;
    case MeshShape::CargoBox: subMeshes(2); BuildCargoBox(b, size); break;
    case MeshShape::Coin: subMeshes(2); BuildCoin(b, size, segments); break;
    case MeshShape::Cabin: subMeshes(3); BuildCabin(b, size); break;
    case MeshShape::Funnel: subMeshes(2); BuildFunnel(b, size, segments); break;
    case MeshShape::SharkBody: subMeshes(2); BuildSharkBody(b, size); break;
    case MeshShape::SharkTail: BuildSharkTail(b, size); break;
  }
  b.Into(into);
}

std::shared_ptr<Mesh> MeshBuilder::Make(MeshShape shape, Vec3 size, int segments, uint32_t seed) {
  auto m = std::make_shared<Mesh>();
  Build(*m, shape, size, segments, seed);
  return m;
}

}  // namespace engine

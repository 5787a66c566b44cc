// Procedural meshes, flat shaded.
// Sections: shared pieces (boxes, rings, prisms, struts, ico-spheres) · the generic shapes (box,
// cylinder, plane, sphere) · the shape registry · the MeshBuilder front.
#include "engine/render/mesh_builder.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/render/flat_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace engine {

namespace shapes {

// Goes over the three axes and both signs, so six quads. The two faces of an axis hand over their
// corners in the same order; only `n` tells the builder which side is outward.
void AddBox(FlatBuilder& b, Vec3 lo, Vec3 hi) {
  Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {-1, 1}) {
      Vec3 n(0);
      n[axis] = static_cast<float>(sign);
      // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x).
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

// Pairs the rings by index, so points beyond the shorter ring are left out, and with an empty ring
// nothing is added. Outward is measured from the y axis through the origin, not from the rings'
// own centre, so the rings should surround that axis.
void JoinRings(FlatBuilder& b, const std::vector<Vec3>& lower, const std::vector<Vec3>& upper, float up) {
  size_t n = std::min(lower.size(), upper.size());
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    Vec3 mid = (lower[i] + lower[j] + upper[i] + upper[j]) * 0.25f;
    Vec3 out(mid.x, 0, mid.z);
    float len = glm::length(out);
    // A quad centred at (3, 5, 4) gets (0.6, up, 0.8). One centred on the axis has no horizontal
    // direction; dividing by its length would give NaN, so only `up` remains.
    out = (len > 1e-6f ? out / len : Vec3(0)) + Vec3(0, up, 0);
    b.Quad(lower[i], lower[j], upper[j], upper[i], out);
  }
}

// A fan around `apex`, closed by the wrapping index. The apex may lie off the ring's plane, which
// makes a cone; every triangle gets the same `outward`.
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
  // A radius of 0 draws the ring into a point, where a cap would be triangles without area. So r1
  // = 0 gives a cone with only its bottom cap.
  if (r1 > 0) CapRing(b, top, base + Vec3(0, height, 0), {0, 1, 0});
  if (r0 > 0) CapRing(b, bottom, base, {0, -1, 0});
}

// An open tube from `a` (radius r0) to `c` (radius r1), without caps. Ends closer than 1e-6 add
// nothing, which also keeps the division by `len` sound.
void AddStrut(FlatBuilder& b, Vec3 a, Vec3 c, float r0, float r1, int sides) {
  sides = std::clamp(sides, 3, 64);
  Vec3 axis = c - a;
  float len = glm::length(axis);
  if (len < 1e-6f) return;
  // With unit length, axis.y is the cosine to the vertical. From 0.9 up the cross product is taken
  // with x instead, since with y it would shrink towards zero and could not be normalised.
  axis /= len;
  // Any two directions across the axis.
  Vec3 side = std::abs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vec3(0, 1, 0)))
                                      : glm::normalize(glm::cross(axis, Vec3(1, 0, 0)));
  Vec3 other = glm::cross(side, axis);
  auto dir = [&](int i) {
    // The modulo makes dir(sides) exactly dir(0), so the last facet ends on the first one's
    // corners without a rounding gap.
    float ang = 2 * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
    return side * std::sin(ang) + other * std::cos(ang);
  };
  for (int i = 0; i < sides; ++i) {
    Vec3 d0 = dir(i), d1 = dir(i + 1);
    // d0 + d1 points out through the middle of the facet and is not unit length. It cannot cancel
    // out, because at least three sides keep the two directions 120 degrees apart or less.
    b.Quad(a + d0 * r0, a + d1 * r0, c + d1 * r1, c + d0 * r1, d0 + d1);
  }
}

// Replaces the contents of `v` and `f` with a unit sphere whose faces share vertices. Each
// subdivision turns a triangle into four: 20, 80, 320, then 1280 faces at the limit of 3.
void IcoSphere(int subdivisions, std::vector<Vec3>& v, std::vector<std::array<uint32_t, 3>>& f) {
  subdivisions = std::clamp(subdivisions, 0, 3);
  // The golden ratio: the twelve points below, (±1, ±t, 0) and its rotations, are the corners of a
  // regular icosahedron.
  const float t = (1 + std::sqrt(5.f)) / 2;
  v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
       {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : v) p = glm::normalize(p);
  f = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
       {3, 9, 4},  {3, 4, 2}, {3, 2, 6}, {3, 6, 8},  {3, 8, 9},   {4, 9, 5}, {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    // Midpoints by edge, for this level only. Neighbouring triangles walk an edge in opposite
    // directions, so the key is ordered; otherwise the edge would get two vertices.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
    auto mid = [&](uint32_t a, uint32_t c) {
      auto key = std::minmax(a, c);
      auto it = mids.find(key);
      if (it != mids.end()) return it->second;
      // The middle of a chord lies inside the sphere; normalising pushes it out to radius 1.
      v.push_back(glm::normalize(v[a] + v[c]));
      return mids[key] = static_cast<uint32_t>(v.size() - 1);
    };
    std::vector<std::array<uint32_t, 3>> next;
    for (auto& tri : f) {
      uint32_t a = mid(tri[0], tri[1]), c = mid(tri[1], tri[2]), d = mid(tri[2], tri[0]);
      // Three corner triangles and the middle one, all wound like their parent.
      next.push_back({tri[0], a, d});
      next.push_back({tri[1], c, a});
      next.push_back({tri[2], d, c});
      next.push_back({a, c, d});
    }
    f = std::move(next);
  }
}

}  // namespace shapes

namespace {

using namespace shapes;

std::shared_ptr<Mesh> MakeMesh(FlatBuilder& b) {
  auto m = std::make_shared<Mesh>();
  b.Into(*m);
  return m;
}

// The same scheme as AddBox around the origin, so half the size is the coordinate itself: size (2,
// 4, 6) puts the x faces at -1 and 1.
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

// `r` must be above 0, as the cap uvs divide by it.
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
    // u1 uses i + 1 without wrapping: with 12 sides the last facet runs from 11/12 to 1. Wrapped
    // to 0, it would squeeze the whole texture backwards into one facet.
    float u0 = static_cast<float>(i) / sides, u1 = static_cast<float>(i + 1) / sides;
    b.Quad({p.x, y0, p.y}, {q.x, y0, q.y}, {q.x, y1, q.y}, {p.x, y1, p.y}, {mid.x, 0, mid.y}, {u0, 0}, {u1, 0}, {u1, 1}, {u0, 1});
  }
  b.Use(1);
  for (int i = 0; i < sides; ++i) {
    Vec2 p = ring(i), q = ring(i + 1);
    // Maps -r..r to 0..1: with r = 2 the point (1, -2) gets uv (0.75, 0).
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
  // The low 16 bits run from 0 to 65535, so the result runs from -1 to exactly 1.
  return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.f;
}

// Only inner points move, so roughness shows from 2 segments up; with 1 segment all four corners
// are edges and the plane stays flat.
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
    // Takes the unit vertex, not the scaled one, because asin needs y in -1..1; the clamp catches
    // rounding just past 1, which would give NaN. +z lands at u 0.5, the poles at v 0 and 1.
    auto uvOf = [](Vec3 p) {
      return Vec2(0.5f + std::atan2(p.x, p.z) / (2 * kPi), 0.5f + std::asin(std::clamp(p.y, -1.f, 1.f)) / kPi);
    };
    // a + c + d points from the origin through the triangle's centre, which is outward as the
    // sphere is centred there.
    b.Tri(a, c, d, a + c + d, uvOf(v[tri[0]]), uvOf(v[tri[1]]), uvOf(v[tri[2]]));
  }
}

// ---- the shape registry ----------------------------------------------------------------------------

std::vector<ShapeBuilder>& Registry() {
  // Made on first use: shapes register from static initialisers, whose order across source files
  // is not fixed, so a plain global might not exist yet.
  static std::vector<ShapeBuilder> shapes;
  return shapes;
}

// The engine's generic shapes register like any other.
[[maybe_unused]] const bool kGenericShapesRegistered = [] {
  MeshBuilder::Register(
      {"Box", [](Mesh& m, Vec3 size, int, uint32_t) { BuildFlat(m, 1, [&](FlatBuilder& b) { BuildBox(b, size); }); }});
  MeshBuilder::Register(
      {"Cylinder", [](Mesh& m, Vec3 size, int segments, uint32_t) {
         BuildFlat(m, 1, [&](FlatBuilder& b) { BuildCylinder(b, size.x * 0.5f, size.y, segments > 0 ? segments : 12); });
       }});
  MeshBuilder::Register(
      {"Plane",
       [](Mesh& m, Vec3 size, int segments, uint32_t) {
         // size.y goes in as the roughness, not as a height.
         BuildFlat(m, 1, [&](FlatBuilder& b) { BuildPlane(b, Vec2(size.x, size.z), segments > 0 ? segments : 1, size.y); });
       },
       /*zeroHeight=*/true});
  MeshBuilder::Register({"Sphere", [](Mesh& m, Vec3 size, int segments, uint32_t) {
                           // 0 segments means the default of 1 here, so a bare icosahedron comes
                           // only from MeshBuilder::Sphere with 0 subdivisions.
                           BuildFlat(m, 1, [&](FlatBuilder& b) { BuildSphere(b, size.x * 0.5f, segments > 0 ? segments : 1); });
                         }});
  return true;
}();

}  // namespace

// The index is good for this call only, since it shifts as shapes register; the name is what the
// object keeps. An unregistered name is visited as index 0, "None".
void MeshShape::VisitAs(FieldVisitor& v, std::string_view field) {
  const std::vector<std::string_view> names = MeshBuilder::Names();
  auto it = std::find(names.begin(), names.end(), std::string_view(name_));
  int i = it == names.end() ? 0 : static_cast<int>(it - names.begin());
  v.Enum(field, i, names);
  if (v.IsLoading() && i >= 0 && i < static_cast<int>(names.size())) name_ = std::string(names[static_cast<size_t>(i)]);
}

void MeshBuilder::Register(ShapeBuilder shape) {
  for (ShapeBuilder& s : Registry())
    if (s.name == shape.name) {
      s = std::move(shape);
      return;
    }
  // Growing the vector can move its entries, so pointers from Find and views from Names must not
  // be kept across a Register.
  Registry().push_back(std::move(shape));
}

const ShapeBuilder* MeshBuilder::Find(const MeshShape& shape) {
  for (const ShapeBuilder& s : Registry())
    if (s.name == shape.Name()) return &s;
  return nullptr;
}

std::vector<std::string_view> MeshBuilder::Names() {
  std::vector<std::string_view> names;
  for (const ShapeBuilder& s : Registry()) names.push_back(s.name);
  std::sort(names.begin(), names.end());
  // Put in after sorting so that "None" stays at index 0, which VisitAs falls back on.
  names.insert(names.begin(), "None");
  return names;
}

std::shared_ptr<Mesh> MeshBuilder::Box(Vec3 size) {
  FlatBuilder b;
  BuildBox(b, size);
  return MakeMesh(b);
}

// Takes a radius, while the registered "Cylinder" takes a diameter in size.x and halves it.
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

// The size goes to the builder unchecked, so the caller must keep to the rule stated at
// ShapeBuilder::build.
void MeshBuilder::Build(Mesh& into, const MeshShape& shape, Vec3 size, int segments, uint32_t seed) {
  if (shape.IsNone()) {
    into.Clear();
    return;
  }
  const ShapeBuilder* s = Find(shape);
  if (!s) {
    Log::Error(fmt::format("no mesh shape is registered as '{}'; the mesh is left empty", shape.Name()));
    into.Clear();
    return;
  }
  s->build(into, size, segments, seed);
}

// Never returns null: "None" or an unknown name gives an empty mesh.
std::shared_ptr<Mesh> MeshBuilder::Make(const MeshShape& shape, Vec3 size, int segments, uint32_t seed) {
  auto m = std::make_shared<Mesh>();
  Build(*m, shape, size, segments, seed);
  return m;
}

}  // namespace engine

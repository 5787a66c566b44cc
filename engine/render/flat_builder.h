// The kit for writing shape builders (mesh_builder.h registers them by name): FlatBuilder collects
// flat faces, every face with its own vertices and its face normal, so the light shows each facet;
// winding is fixed from an outward hint, which keeps the builders free of winding slips. Beside it
// the pieces shapes are made of (boxes, rings, prisms, struts, ico-spheres) and a seeded random
// source that gives the same shape on every machine.
#pragma once

#include "engine/render/mesh.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::shapes {

constexpr float kPi = 3.14159265358979f;

// Collects flat faces: every face gets its own vertices and its face normal, so the light shows each
// facet. Winding is fixed from an outward direction, which keeps the builders free of winding slips.
struct FlatBuilder {
  std::vector<Vec3> pos, nrm;
  std::vector<Vec2> uv;
  std::vector<std::vector<uint32_t>> subs{1};
  int sub = 0;

  void Use(int s) {
    sub = s;
    if (subs.size() <= static_cast<size_t>(s)) subs.resize(static_cast<size_t>(s) + 1);
  }
  // Front-face normal of a counter-clockwise-from-front triangle in our left-handed space.
  static Vec3 FaceNormal(Vec3 a, Vec3 b, Vec3 c) { return glm::cross(c - a, b - a); }

  void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {0, 1}) {
    Vec3 n = FaceNormal(a, b, c);
    if (glm::dot(n, n) < 1e-14f) return;  // degenerate: nothing to draw
    if (glm::dot(n, outward) < 0) {
      std::swap(b, c);
      std::swap(ub, uc);
      n = -n;
    }
    n = glm::normalize(n);
    uint32_t base = static_cast<uint32_t>(pos.size());
    for (auto [p, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
      pos.push_back(p);
      nrm.push_back(n);
      uv.push_back(t);
    }
    for (uint32_t i = 0; i < 3; ++i) subs[static_cast<size_t>(sub)].push_back(base + i);
  }

  // A quad a-b-c-d around its edge. A flat quad is one facet with four vertices; a bent one (the
  // wave's tapering ends, the hull's flare) becomes two facets, each with its own normal, which is
  // the low-poly look anyway. A corner collapsed into a point leaves one triangle.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {1, 1},
            Vec2 ud = {0, 1}) {
    Vec3 n1 = FaceNormal(a, b, c), n2 = FaceNormal(a, c, d);
    bool ok1 = glm::dot(n1, n1) > 1e-14f, ok2 = glm::dot(n2, n2) > 1e-14f;
    if (ok1 && ok2 && glm::dot(glm::normalize(n1), glm::normalize(n2)) > 0.9999f) {
      Vec3 n = n1 + n2;
      if (glm::dot(n, outward) < 0) {
        std::swap(b, d);
        std::swap(ub, ud);
        n = -n;
      }
      n = glm::normalize(n);
      uint32_t base = static_cast<uint32_t>(pos.size());
      for (auto [p, t] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}, std::pair{d, ud}}) {
        pos.push_back(p);
        nrm.push_back(n);
        uv.push_back(t);
      }
      subs[static_cast<size_t>(sub)].insert(subs[static_cast<size_t>(sub)].end(),
                                            {base + 0, base + 1, base + 2, base + 0, base + 2, base + 3});
      return;
    }
    // Both halves face the side the whole quad faces, so a bent quad cannot flip one half.
    Vec3 facing = glm::cross(d - b, c - a);
    if (glm::dot(facing, outward) < 0) facing = -facing;
    if (ok1 || ok2) {
      Tri(a, b, c, facing, ua, ub, uc);
      Tri(a, c, d, facing, ua, uc, ud);
    }
  }

  void Into(Mesh& m) {
    m.Clear();
    m.SetVertices(std::move(pos));
    m.SetNormals(std::move(nrm));
    m.SetUvs(std::move(uv));
    m.SetSubMeshCount(static_cast<int>(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i) m.SetTriangles(std::move(subs[i]), static_cast<int>(i));
    m.RecalculateBounds();
  }
};

// Small deterministic random numbers for seeded shapes: the same seed gives the same island on every
// machine, which a library generator does not promise.
class ShapeRandom {
 public:
  explicit ShapeRandom(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float Unit() { return static_cast<float>(Next() & 0xFFFFFF) / 16777216.f; }  // [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint32_t state_;
};

// An axis-aligned box from its two corners.
void AddBox(FlatBuilder& b, Vec3 lo, Vec3 hi);
// Joins two rings of equal size (closed loops) with quads; each face's outward hint is away from the
// ring's axis (x = z = 0) plus `up` times +y, so mounds (up > 0) and flaring skirts (up = 0) both wind right.
void JoinRings(FlatBuilder& b, const std::vector<Vec3>& lower, const std::vector<Vec3>& upper, float up);
// Closes a ring with a fan to `apex`, facing along `outward`.
void CapRing(FlatBuilder& b, const std::vector<Vec3>& ring, Vec3 apex, Vec3 outward);
// An upright prism (a low-poly cylinder) from `base` up by `height`, tapering from r0 to r1.
void AddPrism(FlatBuilder& b, Vec3 base, float height, float r0, float r1, int sides, bool caps = true);
// A prism between two arbitrary points (posts, jib bars, trunks), radius r0 at a and r1 at b.
void AddStrut(FlatBuilder& b, Vec3 a, Vec3 c, float r0, float r1, int sides);

// A unit icosphere: `subdivisions` 0..3, shared corner list `v`, faces `f` wound outwards.
void IcoSphere(int subdivisions, std::vector<Vec3>& v, std::vector<std::array<uint32_t, 3>>& f);

// Runs `faces` on a fresh builder and puts the result in `into`, with `subMeshes` sub-meshes present
// even when a size leaves one of them empty (each gets its own material).
template <class Faces>
void BuildFlat(Mesh& into, int subMeshes, Faces&& faces) {
  FlatBuilder b;
  b.Use(subMeshes - 1);
  b.Use(0);
  faces(b);
  b.Into(into);
}

}  // namespace engine::shapes

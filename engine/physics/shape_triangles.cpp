/*
 * Turns boxes and capsules into triangle lists by appending corners to a shared vertex list and
 * indices to an index list. New indices are offset by the vertex count found on entry, so several
 * shapes can go into the same two lists. Both builders pass each triangle through one helper that
 * fixes its winding against the shape's centre, so the corner order they list need not be right.
 */
#include "engine/physics/shape_triangles.h"

#include <algorithm>
#include <cmath>

namespace engine::shape_triangles {

namespace {

// Appends triangle (a, b, c) of `v`, turned so that it faces away from `inside` (convex shapes).
void Outward(const std::vector<Vec3>& v, uint32_t a, uint32_t b, uint32_t c, const Vec3& inside, std::vector<uint32_t>& out) {
  // The cross product is the normal implied by the order a, b, c. If it points towards `inside`,
  // swapping b and c reverses it; a triangle without area gives 0 and keeps its order.
  Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
  Vec3 centroid = (v[a] + v[b] + v[c]) / 3.f;
  if (glm::dot(n, centroid - inside) < 0) std::swap(b, c);
  out.insert(out.end(), {a, b, c});
}

}  // namespace

void Box(const Vec3& center, const Vec3& size, std::vector<Vec3>& v, std::vector<uint32_t>& idx) {
  Vec3 h = size * 0.5f;
  uint32_t base = static_cast<uint32_t>(v.size());
  // Bits 0, 1 and 2 of k choose the + side in x, y and z, so corner 5 (binary 101) is (+x, -y,
  // +z).
  for (int k = 0; k < 8; ++k) v.push_back(center + Vec3((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z));
  // Each face as two triangles of corner bit patterns.
  static const uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (auto& f : faces) {
    Outward(v, base + f[0], base + f[1], base + f[2], center, idx);
    Outward(v, base + f[0], base + f[2], base + f[3], center, idx);
  }
}

void Capsule(const Vec3& center, float radius, float height, int axis, std::vector<Vec3>& v, std::vector<uint32_t>& idx) {
  constexpr int kSegments = 12;
  constexpr int kHalfRings = 4;  // latitude steps per cap
  // Half the length of the straight part: height 2 and radius 0.5 give 0.5. The clamp at 0 turns a
  // too short capsule into a sphere.
  const float half = std::max(0.f, height * 0.5f - radius);
  const float pi = 3.14159265358979f;
  uint32_t base = static_cast<uint32_t>(v.size());
  // Built along y, then turned onto the axis by a proper rotation (keeps the winding).
  auto place = [&](Vec3 p) {
    if (axis == 0) p = Vec3(p.y, -p.x, p.z);
    else if (axis == 2) p = Vec3(p.x, -p.z, p.y);
    return center + p;
  };
  v.push_back(place(Vec3(0, half + radius, 0)));  // top pole
  std::vector<float> lats;
  for (int r = 1; r <= kHalfRings; ++r) lats.push_back(pi * 0.5f - pi * 0.5f * r / kHalfRings);  // down to the equator
  int ringCount = 0;
  auto addRing = [&](float lat, float offset) {
    for (int s = 0; s < kSegments; ++s) {
      float lon = 2 * pi * s / kSegments;
      v.push_back(place(
          Vec3(radius * std::cos(lat) * std::sin(lon), radius * std::sin(lat) + offset, radius * std::cos(lat) * std::cos(lon))));
    }
    ++ringCount;
  };
  for (float lat : lats) addRing(lat, half);
  // The equator is added again at -half, making 8 rings in all; the band between the two equators
  // is the cylinder's side.
  for (int r = kHalfRings; r >= 1; --r) addRing(-pi * 0.5f + pi * 0.5f * r / kHalfRings, -half);  // equator down
  v.push_back(place(Vec3(0, -half - radius, 0)));                                                 // bottom pole
  uint32_t bottom = static_cast<uint32_t>(v.size() - 1);
  // Ring vertices start after the top pole, hence the + 1. The modulo joins segment 12 back to
  // segment 0, closing the ring.
  auto ring = [&](int r, int s) { return base + 1 + static_cast<uint32_t>(r * kSegments + (s % kSegments)); };
  for (int s = 0; s < kSegments; ++s) Outward(v, base, ring(0, s), ring(0, s + 1), center, idx);
  for (int r = 0; r + 1 < ringCount; ++r)
    for (int s = 0; s < kSegments; ++s) {
      Outward(v, ring(r, s), ring(r + 1, s), ring(r + 1, s + 1), center, idx);
      Outward(v, ring(r, s), ring(r + 1, s + 1), ring(r, s + 1), center, idx);
    }
  for (int s = 0; s < kSegments; ++s) Outward(v, bottom, ring(ringCount - 1, s + 1), ring(ringCount - 1, s), center, idx);
}

}  // namespace engine::shape_triangles

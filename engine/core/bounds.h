// Bounds: an axis-aligned box by centre and half-size (extents).
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Bounds {
  Vec3 center{0};
  Vec3 extents{0};  // half the size on each axis

  Bounds() = default;
  Bounds(Vec3 center_, Vec3 size) : center(center_), extents(size * 0.5f) {}
  static Bounds FromMinMax(Vec3 min, Vec3 max) { return Bounds((min + max) * 0.5f, max - min); }

  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.f; }
  void Encapsulate(Vec3 p);
  void Encapsulate(const Bounds& b);
  bool Contains(Vec3 p) const;
  bool Intersects(const Bounds& b) const;
  // The box around this box after `m` (a world matrix): its eight corners' bounds.
  Bounds Transformed(const Mat4& m) const;
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine

/*
 * Grows, tests and transforms centre-and-extents boxes; growing goes through corners, while the
 * tests compare centre distances with extents, so touching counts as inside.
 */
#include "engine/core/bounds.h"

#include <algorithm>

namespace engine {

void Bounds::Encapsulate(Vec3 p) { *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p)); }

void Bounds::Encapsulate(const Bounds& b) { *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max())); }

bool Bounds::Contains(Vec3 p) const {
  Vec3 d = glm::abs(p - center);
  return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  Vec3 d = glm::abs(b.center - center);
  Vec3 e = extents + b.extents;
  return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Bounds Bounds::Transformed(const Mat4& m) const {
  // Arvo's method: the new extents are the absolute linear part applied to the old extents.
  Vec3 c = Vec3(m * Vec4(center, 1));
  glm::mat3 a(m);
  Vec3 e(0);
  // A quarter turn about z takes extents (1, 2, 3) to (2, 1, 3); without the absolute value,
  // negative matrix entries would shrink the box.
  for (int col = 0; col < 3; ++col) e += glm::abs(a[col]) * extents[col];
  Bounds out;
  out.center = c;
  out.extents = e;
  return out;
}

}  // namespace engine

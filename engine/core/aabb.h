// Aabb: an axis-aligned box by its corners, as the physics and navigation worlds keep them (Bounds
// keeps centre and extents, as the renderer wants them).
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Aabb {
  Vec3 min{0}, max{0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  bool Contains(const Vec3& p) const { return glm::all(glm::lessThanEqual(min, p)) && glm::all(glm::lessThanEqual(p, max)); }
  bool Intersects(const Aabb& o) const {
    return glm::all(glm::lessThanEqual(min, o.max)) && glm::all(glm::lessThanEqual(o.min, max));
  }
};

}  // namespace engine

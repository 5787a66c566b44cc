// Triangle lists of the primitive shapes, shared by the colliders (navigation bake, debug drawing).
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace engine::shape_triangles {

// A box of `size` around `center`, 12 triangles wound outwards.
void Box(const Vec3& center, const Vec3& size, std::vector<Vec3>& v, std::vector<uint32_t>& i);
// A capsule along `axis` (0 x, 1 y, 2 z) of total `height` (a sphere when height <= 2 radius).
void Capsule(const Vec3& center, float radius, float height, int axis, std::vector<Vec3>& v, std::vector<uint32_t>& i);

}  // namespace engine::shape_triangles

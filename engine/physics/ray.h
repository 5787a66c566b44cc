// Rays, and the camera math that turns a screen point into one. Pure math: it works with no window and
// no GL, so headless runs and tests can aim at the world the same way the renderer's cameras do.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length when made by the functions below; zero means "no ray"
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The ray from the camera through `screenPoint` (pixels from the bottom-left corner of a viewport of
// `viewportSize` pixels). It starts on the near plane and points away from the camera. A viewport with
// no area, or a singular view-projection, gives a ray with a zero direction (which hits nothing).
Ray ScreenPointToRay(const Mat4& view, const Mat4& proj, Vec2 viewportSize, Vec2 screenPoint);

// Where a world point shows in that viewport: x, y in pixels from the bottom-left, z the distance in
// front of the camera along its view axis (negative behind it).
Vec3 WorldToScreenPoint(const Mat4& view, const Mat4& proj, Vec2 viewportSize, const Vec3& world);

}  // namespace engine

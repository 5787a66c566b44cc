// Pure camera math, shared by Camera and by code that has matrices but no camera (tests, tools).
// Screen points are pixels from the bottom-left corner of the viewport's target.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ray.h"

namespace engine {

struct CameraMath {
  // Right-handed GL clip space for our left-handed world (x right, y up, z forward): the view
  // matrix maps the camera's forward to -z.
  static Mat4 View(const Vec3& position, const Quat& rotation);
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
  static Mat4 Orthographic(float halfHeight, float aspect, float nearClip, float farClip);

  // (x, y) pixels in the target, z = distance in front of the camera along its forward (negative
  // behind it). `viewport` = (x, y, width, height) in pixels.
  static Vec3 WorldToScreen(const Mat4& view, const Mat4& proj, const Vec4& viewport, const Vec3& world);
  // The inverse: a screen point (x, y pixels) at distance z in front of the camera.
  static Vec3 ScreenToWorld(const Mat4& view, const Mat4& proj, const Vec4& viewport, const Vec3& screen);
  // The ray from the near plane through a screen point, in world space; a zero direction when the
  // viewport has no area or the matrices cannot be inverted.
  static ViewRay ScreenPointToRay(const Mat4& view, const Mat4& proj, const Vec4& viewport, const Vec2& screenPoint);

  // The six planes (a, b, c, d; inside where a x + b y + c z + d >= 0) of a view-projection matrix.
  struct Frustum {
    Vec4 planes[6];
  };
  static Frustum ExtractFrustum(const Mat4& viewProj);
  static bool BoxInFrustum(const Frustum& f, const Vec3& min, const Vec3& max);
};

}  // namespace engine

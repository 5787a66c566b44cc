#include "engine/core/camera_math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

Mat4 CameraMath::View(const Vec3& position, const Quat& rotation) {
  Mat4 world = glm::translate(Mat4(1), position) * glm::mat4_cast(rotation);
  // Our world is left-handed (z forward); GL's eye space looks down -z. Flipping z turns one into
  // the other, and keeps counter-clockwise-on-screen fronts counter-clockwise.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 CameraMath::Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  float fov = std::clamp(fovYDegrees, 0.01f, 179.f);
  return glm::perspective(glm::radians(fov), std::max(aspect, 1e-6f), std::max(nearClip, 1e-5f),
                          std::max(farClip, nearClip + 1e-4f));
}

Mat4 CameraMath::Orthographic(float halfHeight, float aspect, float nearClip, float farClip) {
  float hh = std::max(halfHeight, 1e-6f), hw = hh * std::max(aspect, 1e-6f);
  return glm::ortho(-hw, hw, -hh, hh, nearClip, std::max(farClip, nearClip + 1e-4f));
}

Vec3 CameraMath::WorldToScreen(const Mat4& view, const Mat4& proj, const Vec4& vp, const Vec3& world) {
  Vec4 eye = view * Vec4(world, 1);
  Vec4 clip = proj * eye;
  float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  Vec3 ndc = Vec3(clip) / w;
  return Vec3(vp.x + (ndc.x + 1) * 0.5f * vp.z, vp.y + (ndc.y + 1) * 0.5f * vp.w, -eye.z);
}

namespace {
// The world points of a screen point on the near and far planes.
void Unproject(const Mat4& view, const Mat4& proj, const Vec4& vp, Vec2 screen, Vec3& nearP, Vec3& farP) {
  Mat4 inv = glm::inverse(proj * view);
  float x = (screen.x - vp.x) / std::max(vp.z, 1e-6f) * 2 - 1;
  float y = (screen.y - vp.y) / std::max(vp.w, 1e-6f) * 2 - 1;
  Vec4 n = inv * Vec4(x, y, -1, 1), f = inv * Vec4(x, y, 1, 1);
  nearP = Vec3(n) / n.w;
  farP = Vec3(f) / f.w;
}
}  // namespace

Vec3 CameraMath::ScreenToWorld(const Mat4& view, const Mat4& proj, const Vec4& vp, const Vec3& screen) {
  Vec3 nearP, farP;
  Unproject(view, proj, vp, Vec2(screen), nearP, farP);
  Mat4 camWorld = glm::inverse(view);
  Vec3 camPos = Vec3(camWorld[3]);
  Vec3 forward = -Vec3(camWorld[2]);  // undo the z flip of View
  Vec3 d = farP - nearP;
  float along = glm::dot(d, forward);
  if (std::abs(along) < 1e-12f) return nearP;
  float t = (screen.z - glm::dot(nearP - camPos, forward)) / along;
  return nearP + d * t;
}

ViewRay CameraMath::ScreenPointToRay(const Mat4& view, const Mat4& proj, const Vec4& vp, const Vec2& screenPoint) {
  // A viewport with no area (a minimised window, a camera squeezed to nothing) shows no world at
  // all: no ray, rather than one through an arbitrary point.
  if (!(vp.z > 0) || !(vp.w > 0)) return ViewRay{Vec3(0), Vec3(0)};
  Vec3 nearP, farP;
  Unproject(view, proj, vp, screenPoint, nearP, farP);
  Vec3 d = farP - nearP;
  float len = glm::length(d);
  if (!std::isfinite(len) || !(len > 0) || !std::isfinite(nearP.x + nearP.y + nearP.z)) return ViewRay{Vec3(0), Vec3(0)};
  return ViewRay{nearP, d / len};
}

CameraMath::Frustum CameraMath::ExtractFrustum(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Frustum f;
  f.planes[0] = row(3) + row(0);
  f.planes[1] = row(3) - row(0);
  f.planes[2] = row(3) + row(1);
  f.planes[3] = row(3) - row(1);
  f.planes[4] = row(3) + row(2);
  f.planes[5] = row(3) - row(2);
  return f;
}

bool CameraMath::BoxInFrustum(const Frustum& f, const Vec3& mn, const Vec3& mx) {
  for (const Vec4& p : f.planes) {
    // The corner furthest along the plane's normal: if even it is outside, the whole box is.
    Vec3 v(p.x >= 0 ? mx.x : mn.x, p.y >= 0 ? mx.y : mn.y, p.z >= 0 ? mx.z : mn.z);
    if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
  }
  return true;
}

}  // namespace engine

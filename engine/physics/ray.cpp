#include "engine/physics/ray.h"

#include <cmath>

namespace engine {

namespace {
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

Ray ScreenPointToRay(const Mat4& view, const Mat4& proj, Vec2 viewportSize, Vec2 screenPoint) {
  Ray ray;
  ray.direction = Vec3(0);
  if (!(viewportSize.x > 0) || !(viewportSize.y > 0)) return ray;
  const Mat4 viewProj = proj * view;
  if (std::abs(glm::determinant(viewProj)) < 1e-30f) return ray;
  const Mat4 inv = glm::inverse(viewProj);
  // GL clip space: x, y and z in [-1, 1]; z = -1 is the near plane.
  float nx = 2.f * screenPoint.x / viewportSize.x - 1.f;
  float ny = 2.f * screenPoint.y / viewportSize.y - 1.f;
  Vec4 nearH = inv * Vec4(nx, ny, -1.f, 1.f);
  Vec4 farH = inv * Vec4(nx, ny, 1.f, 1.f);
  if (std::abs(nearH.w) < 1e-30f || std::abs(farH.w) < 1e-30f) return ray;
  Vec3 nearP = Vec3(nearH) / nearH.w;
  Vec3 farP = Vec3(farH) / farH.w;
  Vec3 d = farP - nearP;
  float len = glm::length(d);
  if (!(len > 0) || !Finite(nearP) || !Finite(d)) return ray;
  ray.origin = nearP;
  ray.direction = d / len;
  return ray;
}

Vec3 WorldToScreenPoint(const Mat4& view, const Mat4& proj, Vec2 viewportSize, const Vec3& world) {
  Vec4 clip = proj * view * Vec4(world, 1.f);
  // Depth along the view axis, found from the centre ray so that either handedness of view matrix
  // and either projection give "distance in front of the camera".
  Ray axis = ScreenPointToRay(view, proj, viewportSize, viewportSize * 0.5f);
  Vec3 eye = Vec3(glm::inverse(view)[3]);
  float depth = glm::dot(world - eye, axis.direction);
  if (std::abs(clip.w) < 1e-30f) return {0, 0, depth};
  Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x + 1.f) * 0.5f * viewportSize.x, (ndc.y + 1.f) * 0.5f * viewportSize.y, depth};
}

}  // namespace engine

// A ray in world space. The cameras hand these out (Camera::ScreenPointToRay,
// CameraMath::ScreenPointToRay) and physics queries take them, so a pointer's ray goes straight into
// Physics::Raycast; both live here so that neither module needs the other.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct ViewRay {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length; zero means "no ray" (it hits nothing)
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

using Ray = ViewRay;

}  // namespace engine

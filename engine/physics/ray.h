// The ray of physics queries is the one the cameras hand out (Camera::ScreenPointToRay,
// CameraMath::ScreenPointToRay), so a pointer's ray goes straight into Physics::Raycast. That camera
// math is pure: it needs no window and no GL, so headless runs and tests aim the same way.
#pragma once

#include "engine/render/camera_math.h"

namespace engine {

using Ray = ViewRay;

}  // namespace engine

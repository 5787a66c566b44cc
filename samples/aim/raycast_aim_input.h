// RaycastAimInput: a press or a drag on its UI area aims at the world point under the pointer: the
// ray from the camera meets the first thing of aimLayerMask, or, missing all, the point
// raycastMaxDistance along it. The aim is the rotation looking from the gun (the camera's position
// plus gunOffset) at that point; OnAim reports each one.
#pragma once

#include "engine/core/action.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"
#include "game/core/singleton.h"

namespace engine {
class Camera;
}

class RaycastAimInput : public Singleton<RaycastAimInput>, public engine::IPointerDownHandler, public engine::IDragHandler {
 public:
  engine::Action<engine::Quat, engine::Vec3> OnAim;
  engine::LayerMask aimLayerMask;
  float raycastMaxDistance = 100;
  engine::Vec3 raycastPixelsOffset{0};
  engine::Ref<engine::Camera> camera;  // the main camera, taken before the first frame
  engine::Vec3 gunOffset{0};

  void Visit(engine::FieldVisitor& v) override;  // aimLayerMask, raycastMaxDistance, raycastPixelsOffset, gunOffset
  void OnFirstFrame() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;

  void SetGunOffset(engine::Vec3 offset) { gunOffset = offset; }
  const engine::Quat& LastRotation() const { return lastRotation_; }
  const engine::Vec3& LastHit() const { return lastHit_; }
  // Aims at what lies under `screen` (pixels); what a press or a drag does.
  void HandleAim(engine::Vec2 screen);

 private:
  engine::Quat lastRotation_{1, 0, 0, 0};
  engine::Vec3 lastHit_{0};
};

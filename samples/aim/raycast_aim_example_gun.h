// RaycastAimExampleGun: a gun that turns smoothly towards the scene's RaycastAimInput aim. It tells
// the aim input where it sits (its local position, as seen from the camera it is placed under).
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class RaycastAimExampleGun : public engine::Component {
 public:
  engine::Ref<engine::Transform> gun;
  float rotationSpeed = 7;

  void Visit(engine::FieldVisitor& v) override;  // gun, rotationSpeed
  void OnFirstFrame() override;
  void OnFrame() override;
};

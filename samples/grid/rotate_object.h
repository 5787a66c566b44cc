// RotateObject: spins its object about its own axes at rotateVector × rotateSpeed degrees a second.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class RotateObject : public engine::Component {
 public:
  float rotateSpeed = 0;  // degrees per second per unit of rotateVector
  engine::Vec3 rotateVector{0, 0, 1};

  void Visit(engine::FieldVisitor& v) override;  // rotateSpeed, rotateVector
  void OnFrame() override;
};
